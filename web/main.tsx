// The start, in order: the lock stand-in, the store, the search feed, the
// router, the desktop window's top strip, then the first render.
import "./shellStart";
import "./app/startLocks";
import "./styles/globals.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { appDatabase, carryOverStrayRows, startSearchIndexSync } from "./data";
import { isDesktopShell } from "./shell";
import { App } from "./app/App";
import { chooseAppRouter } from "./app/AppRouter";
import { installDesktopChrome } from "./app/desktopChrome";

startSearchIndexSync();
// After what the first screen needs: rows an earlier page left under an owner it had lost.
void carryOverStrayRows(appDatabase).catch((error) => console.error("Carrying over stray rows failed:", error));
const Router = chooseAppRouter();
if (isDesktopShell()) installDesktopChrome();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App Router={Router} />
  </StrictMode>,
);
