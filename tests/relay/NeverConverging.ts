/** What a relay whose ranges never converge answers, for tests that play one. */
import { createRandomBytes } from "../../web/store/types/random";
import { decodeProtocolMessage } from "../../web/store/sync/protocolMessage";
import { createProtocolMessageBuilder } from "../../web/store/sync/protocolMessageBuilder";
import { InfiniteUpperBound, MessageType, ProtocolErrorCode, RangeType, type Fingerprint } from "../../web/store/sync/protocolTypes";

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
