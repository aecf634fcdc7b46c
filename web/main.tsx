// Whether the shell's bridge existed before this, the page's first script, ran.
const bridgeAtFirstScript = "__MORVEL__" in window;
const firstScriptAt = Date.now();

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

type Bridge = { invoke(command: string, args?: unknown): Promise<unknown> };

// Placeholder frame until the application shell lands.
function App() {
  return (
    <main style={{ fontFamily: "sans-serif", padding: "56px 24px" }}>
      <h1>Morvel</h1>
      <p>Your recipes, kept on this machine.</p>
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

// Inside the desktop shell the page tells it how it started.
const bridge = (window as { __MORVEL__?: Bridge }).__MORVEL__;
if (bridge) {
  void bridge
    .invoke("plugin:event|emit", {
      event: "morvel://page-started",
      payload: { bridgeAtFirstScript, origin: location.origin, firstScriptAt },
    })
    .catch(() => {});
}
