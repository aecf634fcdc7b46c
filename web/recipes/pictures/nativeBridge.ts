// The desktop shell's command bridge, present only inside its window.
interface ShellBridge {
  invoke(command: string, args?: unknown): Promise<unknown>;
}

export const shellBridge = (): ShellBridge | null =>
  typeof window !== "undefined" ? ((window as { __MORVEL__?: ShellBridge }).__MORVEL__ ?? null) : null;

export const base64ToBytes = (text: string): Uint8Array<ArrayBuffer> => {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
};
