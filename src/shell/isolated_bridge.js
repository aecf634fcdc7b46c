// Runs in the isolated world, top frame of our origin only, never in a window the page
// opened: neither the page's world nor any frame can reach the handler, only the port
// given to our own page (src/shell/injected_scripts.cpp fills in the names written %LIKE_THIS%).
(() => {
  "use strict";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers["%HANDLER%"];
  if (!handler || window.top !== window || window.opener || location.origin !== "%ORIGIN%") return;
  const documentId = Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, "0")).join("");
  const channel = new MessageChannel();
  channel.port1.onmessage = (e) => {
    if (typeof e.data === "string") handler.postMessage(documentId + "\n" + e.data);
  };
  globalThis.__morvelDeliver = (d, text) => {
    if (d === documentId) channel.port1.postMessage(text);
  };
  window.postMessage({ __morvelPort: true }, "*", [channel.port2]);
})();
