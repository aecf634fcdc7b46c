/** Half a second of 880 Hz; a web view without sound still lets the timer finish. */
export const playAlarm = (): void => {
  try {
    const context = new AudioContext();
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = "sine";
    oscillator.frequency.value = 880;
    gain.gain.value = 0.3;
    oscillator.connect(gain).connect(context.destination);
    oscillator.start();
    oscillator.stop(context.currentTime + 0.5);
    oscillator.onended = () => void context.close().catch(() => {});
  } catch {
    // No audio output here.
  }
};
