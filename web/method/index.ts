export { methodBlocks, methodPlainText, type MethodBlock, type MethodBlockKind } from "./methodBlocks";
