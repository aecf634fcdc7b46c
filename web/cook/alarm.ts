/**
 * The timer alarm: half a second of 880 Hz at a gain of 0.3. A web view keeps
 * audio made outside a user action silent (suspended), so the screen's one
 * audio output is opened, or woken, while the cook starts a timer, and the
 * alarm plays through it later. Closing the screen closes it.
 */
export interface CookAlarm {
  /** Called inside the cook's action that starts or resumes a timer. */
  readonly prepare: () => void;
  readonly sound: () => void;
  readonly close: () => void;
}

/** The part of an audio output the alarm uses. */
export interface AlarmAudio {
  readonly state: string;
  readonly currentTime: number;
  readonly destination: AudioNode;
  resume(): Promise<void>;
  close(): Promise<void>;
  createOscillator(): OscillatorNode;
  createGain(): GainNode;
}

const openAudio = (): AlarmAudio | undefined =>
  typeof AudioContext === "undefined" ? undefined : new AudioContext();

/** A web view without sound still lets every timer finish: audio failures are ignored. */
export const createCookAlarm = (open: () => AlarmAudio | undefined = openAudio): CookAlarm => {
  let audio: AlarmAudio | undefined;
  let closed = false;
  const awake = (): AlarmAudio | undefined => {
    if (closed) return undefined;
    try {
      audio ??= open();
      if (audio?.state === "suspended") void audio.resume().catch(() => {});
    } catch {
      // No audio output here.
    }
    return audio;
  };
  return {
    prepare: () => void awake(),
    sound: () => {
      const output = awake();
      if (!output) return;
      try {
        const oscillator = output.createOscillator();
        const gain = output.createGain();
        oscillator.type = "sine";
        oscillator.frequency.value = 880;
        gain.gain.value = 0.3;
        oscillator.connect(gain).connect(output.destination);
        oscillator.onended = () => {
          oscillator.disconnect();
          gain.disconnect();
        };
        oscillator.start();
        oscillator.stop(output.currentTime + 0.5);
      } catch {
        // No audio output here.
      }
    },
    close: () => {
      closed = true;
      const output = audio;
      audio = undefined;
      if (output && output.state !== "closed") void output.close().catch(() => {});
    },
  };
};
