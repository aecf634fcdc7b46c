/** The shell's bridge on the window, as the page uses it. */
export interface DesktopBridge {
  invoke(command: string, args?: unknown): Promise<unknown>;
  listen(event: string, handler: (message: { payload?: unknown }) => void): Promise<number>;
  unlisten(event: string, eventId: number): Promise<void>;
}

export const desktopBridge = (): DesktopBridge | undefined =>
  typeof window === "undefined" ? undefined : (window as { __MORVEL__?: DesktopBridge }).__MORVEL__;
