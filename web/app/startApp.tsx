// The screens' start, once the store is started: the router, the desktop
// window's top strip, then the first render.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { isDesktopShell } from "../shell";
import { App } from "./App";
import { chooseAppRouter } from "./AppRouter";
import { installDesktopChrome } from "./desktopChrome";

const Router = chooseAppRouter();
if (isDesktopShell()) installDesktopChrome();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App Router={Router} />
  </StrictMode>,
);
