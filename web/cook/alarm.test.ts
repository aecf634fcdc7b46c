import { describe, expect, it } from "vitest";
import { createCookAlarm, type AlarmAudio } from "./alarm";

/** An audio output that starts as a web view leaves it: suspended unless made in a user action. */
const fakeOutputs = (startState: "running" | "suspended") => {
  const log: string[] = [];
  const outputs: AlarmAudio[] = [];
  const open = (): AlarmAudio => {
    const node = () => ({ connect: (next: unknown) => next, disconnect: () => void log.push("disconnect") });
    const output = {
      state: startState as string,
      currentTime: 2,
      destination: {} as AudioNode,
      resume: async () => {
        log.push("resume");
        output.state = "running";
      },
      close: async () => {
        log.push("close");
        output.state = "closed";
      },
      createOscillator: () => {
        const oscillator = {
          ...node(),
          type: "",
          frequency: { value: 0 },
          onended: null as null | (() => void),
          start: () => void log.push(`start ${oscillator.type} ${oscillator.frequency.value} Hz while ${output.state}`),
          stop: (at: number) => {
            log.push(`stop at ${at}`);
            oscillator.onended?.();
          },
        };
        return oscillator as unknown as OscillatorNode;
      },
      createGain: () => ({ ...node(), gain: { value: 0 } }) as unknown as GainNode,
    };
    outputs.push(output);
    log.push("open");
    return output;
  };
  return { open, log, outputs };
};

describe("the cook-mode alarm", () => {
  it.each([
    ["an output that runs at once", "running" as const, ["open", "start sine 880 Hz while running", "stop at 2.5", "disconnect", "disconnect", "start sine 880 Hz while running", "stop at 2.5", "disconnect", "disconnect", "close"]],
    ["an output the web view suspends", "suspended" as const, ["open", "resume", "start sine 880 Hz while running", "stop at 2.5", "disconnect", "disconnect", "start sine 880 Hz while running", "stop at 2.5", "disconnect", "disconnect", "close"]],
  ])("with %s, opens one output when the timer starts, plays every alarm through it and closes it with the screen", async (_, state, expected) => {
    const { open, log, outputs } = fakeOutputs(state);
    const alarm = createCookAlarm(open);
    alarm.prepare();
    await Promise.resolve();
    alarm.prepare();
    alarm.sound();
    alarm.sound();
    alarm.close();
    alarm.sound();
    alarm.prepare();
    expect(log).toEqual(expected);
    expect(outputs.map((output) => output.state)).toEqual(["closed"]);
  });

  it("keeps quiet without an audio output, and when making one fails", () => {
    for (const open of [() => undefined, () => { throw new Error("no audio device"); }]) {
      const alarm = createCookAlarm(open);
      expect(() => {
        alarm.prepare();
        alarm.sound();
        alarm.close();
      }).not.toThrow();
    }
  });
});
