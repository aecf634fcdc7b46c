import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { createResourceRegistry } from "./resourceRegistry";

interface Config {
  readonly url: string;
}
interface Consumer {
  readonly id: string;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const setup = () => {
  const log: string[] = [];
  let made = 0;
  const registry = createResourceRegistry({
    createResource: (config: Config) => {
      const name = `${config.url}#${++made}`;
      log.push(`create ${name}`);
      return { name, dispose: () => log.push(`dispose ${name}`) };
    },
    getResourceKey: (config) => `WebSocket:${config.url}`,
    getConsumerId: (consumer: Consumer) => consumer.id,
    onConsumerAdded: (consumer, resource) => log.push(`added ${consumer.id} to ${resource.name}`),
    onConsumerRemoved: (consumer, resource) => log.push(`removed ${consumer.id} from ${resource.name}`),
  });
  return { registry, log };
};

const a: Consumer = { id: "a" };
const b: Consumer = { id: "b" };
const relay: Config = { url: "ws://r" };
const other: Config = { url: "ws://o" };

describe("resource registry", () => {
  test("counts uses per consumer; the last removal notifies and disposal follows 100 ms later", async () => {
    const { registry, log } = setup();
    registry.addConsumer(a, [relay]);
    registry.addConsumer(a, [relay]);
    registry.addConsumer(b, [relay]);
    expect(log).toEqual(["create ws://r#1", "added a to ws://r#1", "added b to ws://r#1"]);
    expect(registry.getConsumersForResource("WebSocket:ws://r")).toEqual(["a", "b"]);

    expect(registry.removeConsumer(a, [relay]).ok).toBe(true);
    expect(log.length).toBe(3); // a still holds one use
    expect(registry.getConsumer("a")).toBe(a);
    registry.removeConsumer(a, [relay]);
    registry.removeConsumer(b, [relay]);
    expect(log.slice(3)).toEqual(["removed a from ws://r#1", "removed b from ws://r#1"]);
    expect(registry.getConsumer("a")).toBeNull();
    expect(registry.hasConsumerAnyResource(b)).toBe(false);

    await vi.advanceTimersByTimeAsync(99);
    expect(registry.getResource("WebSocket:ws://r")).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(log.at(-1)).toBe("dispose ws://r#1");
    expect(registry.getResource("WebSocket:ws://r")).toBeNull();
  });

  test.each([
    { returnAfter: 50, expected: "ws://r#1", disposed: [] },
    { returnAfter: 100, expected: "ws://r#2", disposed: ["dispose ws://r#1"] },
  ])("a consumer back after $returnAfter ms gets $expected", async ({ returnAfter, expected, disposed }) => {
    const { registry, log } = setup();
    registry.addConsumer(a, [relay]);
    registry.removeConsumer(a, [relay]);
    await vi.advanceTimersByTimeAsync(returnAfter);
    registry.addConsumer(a, [relay]);
    await vi.advanceTimersByTimeAsync(1000);
    expect((registry.getResource("WebSocket:ws://r") as { name: string }).name).toBe(expected);
    expect(log.filter((line) => line.startsWith("dispose"))).toEqual(disposed);
  });

  test("removal errors leave the registry as it was for the failing configuration", () => {
    const { registry } = setup();
    expect(registry.removeConsumer(a, [other])).toEqual({
      ok: false,
      error: { type: "ResourceNotFoundError", resourceKey: "WebSocket:ws://o" },
    });
    registry.addConsumer(a, [relay]);
    registry.addConsumer(b, [relay, other]);
    registry.removeConsumer(a, [relay]);
    expect(registry.removeConsumer(a, [relay])).toEqual({
      ok: false,
      error: { type: "ConsumerNotFoundError", consumerId: "a", resourceKey: "WebSocket:ws://r" },
    });
    // The first configuration is processed before the second fails.
    registry.addConsumer(a, [other]);
    expect(registry.removeConsumer(a, [other, relay]).ok).toBe(false);
    expect(registry.getConsumersForResource("WebSocket:ws://o")).toEqual(["b"]);
    expect(registry.getConsumersForResource("WebSocket:ws://r")).toEqual(["b"]);
  });
});
