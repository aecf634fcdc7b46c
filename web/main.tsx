import "./shellStart";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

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
