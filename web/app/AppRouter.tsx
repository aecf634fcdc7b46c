import type { ComponentType, ReactNode } from "react";
import { BrowserRouter, HashRouter } from "react-router";
import { isDesktopShell } from "../shell";

export type AppRouter = ComponentType<{ readonly children?: ReactNode }>;

/**
 * The desktop shell serves one file, so there the route lives in the
 * address's fragment; elsewhere in its path.
 */
export const chooseAppRouter = (): AppRouter => (isDesktopShell() ? HashRouter : BrowserRouter);
