import { useEffect } from "react";
import { useLocation } from "react-router";
import { withoutSyncSecret } from "../data";
import { saveNavState } from "./navState";

/** Keeps the current route for the next start; a sync link's words are never kept. */
export const NavStateRecorder = () => {
  const { pathname, search } = useLocation();
  useEffect(() => saveNavState(pathname, withoutSyncSecret(search)), [pathname, search]);
  return null;
};
