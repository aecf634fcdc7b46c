/** Encrypted recipe changes to seed a relay with, for the sync benchmarks. */
import type { DbChange } from "../web/store/types/dbChange";
import { createId } from "../web/store/types/id";
import type { RandomBytes } from "../web/store/types/random";
import { timestampToBytes, type Counter, type Millis, type NodeId, type Timestamp } from "../web/store/timestamps/timestamp";
import { encryptChange } from "../web/store/sync/changeEncryption";
import type { createAppOwner } from "../web/store/sync/ownerKeys";
import { createSymmetricCrypto } from "../web/store/sync/symmetricCrypto";

/**
 * One recipe row of five columns per change, as an import would write them,
 * from an hour ago on, `perMillisecond` changes sharing each millisecond.
 */
export const encryptedRecipeChanges = (
  randomBytes: RandomBytes,
  owner: ReturnType<typeof createAppOwner>,
  count: number,
  perMillisecond = 1,
) => {
  const crypto = createSymmetricCrypto(randomBytes);
  const nodeId = "00000000000000bb" as NodeId;
  const start = Date.now() - 3_600_000;
  return Array.from({ length: count }, (_, i) => {
    const timestamp: Timestamp = {
      millis: (start + Math.floor(i / perMillisecond)) as Millis,
      counter: (i % perMillisecond) as Counter,
      nodeId,
    };
    const change = {
      table: "recipes",
      id: createId(randomBytes),
      values: {
        title: `Recipe number ${i}`,
        rating: i % 11,
        description: "A simple dish for a weeknight, ready in half an hour.",
        servings: "4",
        sourceUrl: `https://example.org/recipes/${i}`,
      },
      isInsert: true,
      isDelete: null,
    } as unknown as DbChange;
    return { timestamp: timestampToBytes(timestamp), change: encryptChange(crypto, { timestamp, change }, owner.encryptionKey) };
  });
};
