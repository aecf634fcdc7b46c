export { methodBlocks, methodPlainText } from "./methodBlocks";
export { sanitizeMethodHtml } from "./sanitizeMethodHtml";
export { escapeHtml } from "./escapeHtml";
