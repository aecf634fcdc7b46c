import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { createClock, receiveTimestamp, sendTimestamp, type ClockDeps } from "./clock";
import { err, ok } from "../types/result";
import { compareBytes, timestampToBytes, type Timestamp } from "./timestamp";

const node = "0123456789abcdef";
const remoteNode = "fedcba9876543210";
const ts = (millis: number, counter: number, nodeId = node) => ({ millis, counter, nodeId }) as Timestamp;
const at = (now: number, maxDrift = 300000): ClockDeps => ({ time: { now: () => now }, maxDrift });

describe("sendTimestamp", () => {
  it("counts up within one millisecond and restarts the counter in the next", () => {
    const send = sendTimestamp(at(1000));
    const first = send(ts(0, 0));
    expect(first).toEqual(ok(ts(1000, 0)));
    const second = first.ok ? send(first.value) : first;
    expect(second).toEqual(ok(ts(1000, 1)));
    expect(sendTimestamp(at(1001))(ts(1000, 1))).toEqual(ok(ts(1001, 0)));
  });

  it("keeps the old millis and counts up when the machine's time goes back less than the drift limit", () => {
    expect(sendTimestamp(at(1000))(ts(5000, 7))).toEqual(ok(ts(5000, 8)));
  });

  it.each([
    ["exactly 300000 ms ahead", 300000, ok(ts(300000, 4))],
    ["300001 ms ahead", 300001, err({ type: "TimestampDriftError", now: 0, next: 300001 })],
  ] as const)("with the clock %s", (_, millis, expected) => {
    expect(sendTimestamp(at(0))(ts(millis, 3))).toEqual(expected);
  });

  it("fails on counter overflow and starts at 0 one millisecond later", () => {
    expect(sendTimestamp(at(1000))(ts(1000, 65535))).toEqual(err({ type: "TimestampCounterOverflowError" }));
    expect(sendTimestamp(at(1001))(ts(1000, 65535))).toEqual(ok(ts(1001, 0)));
  });

  it.each([-1, 1.5, 2 ** 48 - 1, Number.NaN])("fails when the machine's time %d is no valid millis", (now) => {
    expect(sendTimestamp(at(now))(ts(0, 0))).toEqual(err({ type: "TimestampTimeOutOfRangeError" }));
  });

  it("always moves forward, or fails", () => {
    fc.assert(
      fc.property(fc.integer({ min: 0, max: 2 ** 40 }), fc.integer({ min: 0, max: 2 ** 40 }), fc.nat(65535), (now, millis, counter) => {
        const last = ts(millis, counter);
        const next = sendTimestamp(at(now))(last);
        if (next.ok) expect(compareBytes(timestampToBytes(next.value), timestampToBytes(last))).toBeGreaterThan(0);
        else expect(["TimestampDriftError", "TimestampCounterOverflowError"]).toContain(next.error.type);
      }),
    );
  });
});

describe("receiveTimestamp", () => {
  it.each([
    ["both at the same millis: the greater counter plus one", ts(1000, 3), ts(1000, 9, remoteNode), ts(1000, 10)],
    ["the local millis ahead", ts(1000, 3), ts(900, 9, remoteNode), ts(1000, 4)],
    ["the remote millis ahead", ts(900, 3), ts(1000, 9, remoteNode), ts(1000, 10)],
    ["the machine's time ahead of both", ts(10, 3), ts(20, 9, remoteNode), ts(1000, 0)],
  ])("%s", (_, local, remote, expected) => {
    expect(receiveTimestamp(at(1000))(local, remote)).toEqual(ok(expected));
  });

  it("adopts a remote stamp exactly 300000 ms ahead and refuses one a millisecond further", () => {
    const receive = receiveTimestamp(at(1000));
    expect(receive(ts(1000, 0), ts(301000, 5, remoteNode))).toEqual(ok(ts(301000, 6)));
    expect(receive(ts(1000, 0), ts(301001, 5, remoteNode))).toEqual(
      err({ type: "TimestampDriftError", now: 1000, next: 301001 }),
    );
  });

  it("fails on counter overflow", () => {
    expect(receiveTimestamp(at(1000))(ts(1000, 1), ts(1000, 65535, remoteNode))).toEqual(
      err({ type: "TimestampCounterOverflowError" }),
    );
  });
});

describe("clock", () => {
  it("moves in memory before storing, so a failed store leaves it ahead", () => {
    const stored: number[][] = [];
    let fail = false;
    const clock = createClock(ts(0, 0), (bytes) => {
      stored.push([...bytes]);
      return fail ? err({ type: "SqliteError" }) : ok();
    });
    expect(clock.save(ts(1, 2))).toEqual(ok());
    fail = true;
    expect(clock.save(ts(5, 0))).toEqual(err({ type: "SqliteError" }));
    expect(clock.get()).toEqual(ts(5, 0));
    expect(stored[0]).toEqual([...timestampToBytes(ts(1, 2))]);
  });
});
