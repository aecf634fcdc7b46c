import { err, ok, type Result } from "../types/result";

interface ResourceNotFoundError {
  readonly type: "ResourceNotFoundError";
  readonly resourceKey: string;
}

interface ConsumerNotFoundError {
  readonly type: "ConsumerNotFoundError";
  readonly consumerId: string;
  readonly resourceKey: string;
}

interface DisposableResource {
  readonly dispose: () => void;
}

interface ResourceRegistryOptions<Config, Resource, Consumer> {
  readonly createResource: (config: Config) => Resource;
  readonly getResourceKey: (config: Config) => string;
  readonly getConsumerId: (consumer: Consumer) => string;
  /** Milliseconds a resource outlives its last consumer; 100 by default. */
  readonly disposalDelay?: number;
  readonly onConsumerAdded?: (consumer: Consumer, resource: Resource, key: string) => void;
  readonly onConsumerRemoved?: (consumer: Consumer, resource: Resource, key: string) => void;
}

interface ResourceRegistry<Config, Resource, Consumer> {
  readonly addConsumer: (consumer: Consumer, configs: ReadonlyArray<Config>) => void;
  readonly removeConsumer: (
    consumer: Consumer,
    configs: ReadonlyArray<Config>,
  ) => Result<void, ResourceNotFoundError | ConsumerNotFoundError>;
  readonly getResource: (key: string) => Resource | null;
  readonly getConsumersForResource: (key: string) => ReadonlyArray<string>;
  readonly hasConsumerAnyResource: (consumer: Consumer) => boolean;
  readonly getConsumer: (consumerId: string) => Consumer | null;
}

/**
 * Shares one resource per key between consumers, counting uses; a resource
 * left without consumers is disposed after a short delay unless one returns.
 */
export const createResourceRegistry = <Config, Resource extends DisposableResource, Consumer>(
  options: ResourceRegistryOptions<Config, Resource, Consumer>,
): ResourceRegistry<Config, Resource, Consumer> => {
  const disposalDelay = options.disposalDelay ?? 100;
  const resources = new Map<string, Resource>();
  // key -> consumer id -> use count
  const useCounts = new Map<string, Map<string, number>>();
  const consumers = new Map<string, Consumer>();
  const disposalTimers = new Map<string, ReturnType<typeof setTimeout>>();

  const usesAny = (consumerId: string): boolean => {
    for (const counts of useCounts.values()) if (counts.has(consumerId)) return true;
    return false;
  };

  const scheduleDisposal = (key: string) => {
    disposalTimers.set(
      key,
      setTimeout(() => {
        disposalTimers.delete(key);
        const resource = resources.get(key);
        resources.delete(key);
        useCounts.delete(key);
        resource?.dispose();
      }, disposalDelay),
    );
  };

  return {
    addConsumer: (consumer, configs) => {
      const consumerId = options.getConsumerId(consumer);
      consumers.set(consumerId, consumer);
      for (const config of configs) {
        const key = options.getResourceKey(config);
        const timer = disposalTimers.get(key);
        if (timer !== undefined) {
          clearTimeout(timer);
          disposalTimers.delete(key);
        }
        let resource = resources.get(key);
        if (!resource) {
          resource = options.createResource(config);
          resources.set(key, resource);
        }
        let counts = useCounts.get(key);
        if (!counts) {
          counts = new Map();
          useCounts.set(key, counts);
        }
        const count = counts.get(consumerId) ?? 0;
        counts.set(consumerId, count + 1);
        if (count === 0) options.onConsumerAdded?.(consumer, resource, key);
      }
    },

    removeConsumer: (consumer, configs) => {
      const consumerId = options.getConsumerId(consumer);
      for (const config of configs) {
        const key = options.getResourceKey(config);
        const counts = useCounts.get(key);
        if (!counts || counts.size === 0) return err({ type: "ResourceNotFoundError", resourceKey: key });
        const count = counts.get(consumerId);
        if (count === undefined) {
          return err({ type: "ConsumerNotFoundError", consumerId, resourceKey: key });
        }
        if (count > 1) {
          counts.set(consumerId, count - 1);
          continue;
        }
        counts.delete(consumerId);
        const resource = resources.get(key);
        if (resource) options.onConsumerRemoved?.(consumer, resource, key);
        if (counts.size === 0) scheduleDisposal(key);
      }
      if (!usesAny(consumerId)) consumers.delete(consumerId);
      return ok();
    },

    getResource: (key) => resources.get(key) ?? null,
    getConsumersForResource: (key) => [...(useCounts.get(key)?.keys() ?? [])],
    hasConsumerAnyResource: (consumer) => usesAny(options.getConsumerId(consumer)),
    getConsumer: (consumerId) => (usesAny(consumerId) ? (consumers.get(consumerId) ?? null) : null),
  };
};
