import { useEffect } from "react";

/** Keeps the screen awake while the screen using it is shown; asks again whenever the page is visible again. */
export const useScreenWakeLock = (): void => {
  useEffect(() => {
    if (!("wakeLock" in navigator)) return;
    let lock: WakeLockSentinel | null = null;
    let closed = false;
    const request = () => {
      navigator.wakeLock.request("screen").then(
        (sentinel) => {
          if (closed) return void sentinel.release().catch(() => {});
          lock = sentinel;
          sentinel.addEventListener("release", () => {
            if (lock === sentinel) lock = null;
          });
        },
        () => {},
      );
    };
    const onVisibility = () => {
      if (document.visibilityState === "visible" && !lock) request();
    };
    request();
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      closed = true;
      document.removeEventListener("visibilitychange", onVisibility);
      void lock?.release().catch(() => {});
    };
  }, []);
};
