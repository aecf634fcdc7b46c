/// <reference lib="webworker" />
// One worker per imported file: reads it and streams the recipes to the page.
import type { ImportWorkerEvent, ImportWorkerRequest } from "./importTypes";
import { handleImportRequest } from "./paprikaArchive";

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.onmessage = (event: MessageEvent<ImportWorkerRequest>) => {
  if (event.data?.type !== "extract_buffer") return;
  handleImportRequest(event.data, (message: ImportWorkerEvent) => scope.postMessage(message));
};
