// Prints the time to validate, encrypt and encode 10,000 five-column changes
// into relay requests, the work of sending one large batch.
import { performance } from "node:perf_hooks";
import * as Base from "../web/store/types/baseTypes";
import { nullOr } from "../web/store/types/compositeTypes";
import { id } from "../web/store/types/id";
import { NonNegativeInt } from "../web/store/types/refinements";
import { createRandomBytes } from "../web/store/types/random";
import { createWriteTypes, writeToDbChange, type DatabaseSchema } from "../web/store/types/schema";
import { getOrThrow } from "../web/store/types/result";
import { RequiredText } from "../web/store/types/stringTypes";
import type { Counter, Millis, NodeId, Timestamp } from "../web/store/timestamps/timestamp";
import { encryptChange } from "../web/store/sync/changeEncryption";
import { createAppOwner, createOwnerSecret } from "../web/store/sync/ownerKeys";
import { createProtocolMessageBuilder } from "../web/store/sync/protocolMessageBuilder";
import { MessageType } from "../web/store/sync/protocolTypes";
import { createSymmetricCrypto } from "../web/store/sync/symmetricCrypto";

const count = 10_000;
const schema: DatabaseSchema = {
  recipes: {
    id: id("Recipe"),
    title: RequiredText,
    description: nullOr(Base.String),
    rating: NonNegativeInt,
    createdOn: Base.String,
    source: nullOr(Base.String),
  },
};
const randomBytes = createRandomBytes();
const crypto = createSymmetricCrypto(randomBytes);
const owner = createAppOwner(createOwnerSecret(randomBytes));
const writeTypes = createWriteTypes(schema);
const inputs = Array.from({ length: count }, (_, i) => ({
  title: `Roast tomato soup ${i}`,
  description: "Slow-roasted tomatoes with garlic, blended with stock and finished with cream.",
  rating: i % 11,
  createdOn: new Date(1_700_000_000_000 + i * 60_000).toISOString(),
  source: i % 2 === 0 ? `https://example.org/recipes/${i}` : null,
}));

const run = () => {
  const t0 = performance.now();
  const changes = inputs.map((values) =>
    getOrThrow(writeToDbChange(writeTypes("insert", "recipes"), { table: "recipes", kind: "insert", values }, randomBytes)),
  );
  const t1 = performance.now();
  const encrypted = changes.map((change, i) => {
    const timestamp: Timestamp = {
      millis: (1_700_000_000_000 + Math.floor(i / 4)) as Millis,
      counter: (i % 4) as Counter,
      nodeId: "0123456789abcdef" as NodeId,
    };
    return { timestamp, change: encryptChange(crypto, { timestamp, change }, owner.encryptionKey) };
  });
  const t2 = performance.now();
  const messages: Uint8Array[] = [];
  let builder = createProtocolMessageBuilder(owner.id, { messageType: MessageType.Request, writeKey: owner.writeKey });
  for (const message of encrypted) {
    if (!builder.canAddMessage(message)) {
      messages.push(builder.unwrap());
      builder = createProtocolMessageBuilder(owner.id, { messageType: MessageType.Request, writeKey: owner.writeKey });
    }
    builder.addMessage(message);
  }
  messages.push(builder.unwrap());
  const t3 = performance.now();
  return { validate: t1 - t0, encrypt: t2 - t1, encode: t3 - t2, total: t3 - t0, messages };
};

run(); // warm-up
const runs = Array.from({ length: 5 }, run);
const median = (key: "validate" | "encrypt" | "encode" | "total") =>
  [...runs.map((r) => r[key])].sort((a, b) => a - b)[2]!.toFixed(1);
const last = runs[runs.length - 1]!;
const bytes = last.messages.reduce((sum, m) => sum + m.length, 0);
console.log(`${count} changes of 5 columns, median of ${runs.length} runs after a warm-up:`);
console.log(`  validate to DbChange  ${median("validate")} ms`);
console.log(`  encrypt               ${median("encrypt")} ms`);
console.log(`  encode into requests  ${median("encode")} ms (${last.messages.length} messages, ${bytes} bytes)`);
console.log(`  total                 ${median("total")} ms (aim: under 1000 ms)`);
