/** What a relay whose ranges never converge answers, for tests that play one. */
import { createRandomBytes } from "../../web/store/types/Random";
import { decodeProtocolMessage } from "../../web/store/sync/ProtocolMessage";
import { createProtocolMessageBuilder } from "../../web/store/sync/ProtocolMessageBuilder";
import { InfiniteUpperBound, MessageType, ProtocolErrorCode, RangeType, type Fingerprint } from "../../web/store/sync/ProtocolTypes";

const randomBytes = createRandomBytes();

/**
 * The answer to a request with ranges: one range over everything, by a
 * fingerprint that matches nothing. Changes it carries go nowhere, and a
 * request without ranges gets no answer (null).
 */
export const neverConvergingAnswer = (request: Uint8Array): Uint8Array | null => {
  const message = decodeProtocolMessage(request);
  if (message.ranges.length === 0) return null;
  const builder = createProtocolMessageBuilder(message.ownerId, {
    messageType: MessageType.Response,
    errorCode: ProtocolErrorCode.NoError,
  });
  builder.addRange({
    type: RangeType.Fingerprint,
    upperBound: InfiniteUpperBound,
    fingerprint: randomBytes.create(12) as Fingerprint,
  });
  return builder.unwrap();
};
