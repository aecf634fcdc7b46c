export { methodBlocks, methodPlainText, type MethodBlock, type MethodBlockKind } from "./methodBlocks";
export { sanitizeMethodHtml } from "./sanitizeMethodHtml";
export { escapeHtml } from "./escapeHtml";
