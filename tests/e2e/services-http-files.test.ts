// The HTTP, dialog and file commands as the page calls them in the real program:
// through the bridge, its grants and scopes, with bytes as base64.
import { execFile } from "node:child_process";
import http from "node:http";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { PROBE, launch, scriptFile, sleep, startDisplay, until, xdotool, type Display } from "./host/harness";

let display: Display;
let server: http.Server;
let base = "";

beforeAll(async () => {
  display = await startDisplay({ windowManager: true });
  server = http.createServer((request, response) => {
    if (request.url === "/moved") {
      response.writeHead(302, { Location: "/recipe" }).end();
    } else if (request.url === "/recipe") {
      response.writeHead(200, { "Content-Type": "text/html", "X-Kind": "recipe" });
      response.write("<h1>Soup</h1>");
      setTimeout(() => response.end("<p>Stir.</p>"), 50);
    } else {
      response.writeHead(204).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  base = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}`;
});
afterAll(async () => {
  await new Promise((resolve) => server?.close(resolve));
  await display?.stop();
});

// Runs page code that ends by emitting "probe://result".
const inPage = async (body: string, drive?: () => Promise<void>) => {
  const script = scriptFile(
    display,
    `(async () => {
       const invoke = __MORVEL__.invoke;
       const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
       const attempt = (p) => p.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error: String(error) }));
       let result;
       try { ${body} } catch (error) { result = { thrown: String(error) }; }
       await invoke("plugin:event|emit", { event: "probe://result", payload: result });
     })();`,
  );
  const program = launch(display, PROBE, ["--script", script]);
  try {
    if (drive) await drive();
    return await program.waitForEvent("probe://result", 30_000);
  } finally {
    await program.stop();
  }
};

describe("HTTP through the bridge", () => {
  test("head, then pieces whose last byte flags the end; other schemes refused", async () => {
    const result = await inPage(`
      const get = (url) => invoke("plugin:http|fetch", { clientConfig: { method: "GET", url, headers: [], data: null } });
      const rid = await get(${JSON.stringify(`${base}/moved`)});
      const head = await invoke("plugin:http|fetch_send", { rid });
      let text = "", pieces = 0;
      for (;;) {
        const piece = bytes(await invoke("plugin:http|fetch_read_body", { rid: head.rid }));
        pieces++;
        if (piece[piece.length - 1] === 1) break;
        text += new TextDecoder().decode(piece.subarray(0, piece.length - 1));
      }
      const ftp = await attempt(get("ftp://x"));
      result = { status: head.status, statusText: head.statusText, url: head.url, headers: head.headers, text, pieces, ftp };
    `);
    expect(result).toMatchObject({
      status: 200,
      statusText: "OK",
      url: `${base}/recipe`,
      text: "<h1>Soup</h1><p>Stir.</p>",
      ftp: { ok: false, error: expect.stringContaining("url not allowed on the configured scope: ftp://x") },
    });
    expect((result as { headers: string[][] }).headers).toContainEqual(["X-Kind", "recipe"]);
  });
});

describe("files through the bridge", () => {
  test("an unpicked path is forbidden; a file picked in the panel reads back exactly", async () => {
    const content = Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 7) % 256));
    const picked = path.join(display.home, "Export.PAPRIKARECIPES");
    writeFileSync(picked, content);
    const result = await inPage(
      `
      const before = await attempt(invoke("plugin:fs|read_file", { path: "/etc/hostname" }));
      const chosen = await invoke("plugin:dialog|open", { options: { title: "Import Recipes", multiple: false,
        filters: [{ name: "Supported Files", extensions: ["paprikarecipes", "paprikarecipe"] }] } });
      const read = bytes(await invoke("plugin:fs|read_file", { path: chosen }));
      const after = await attempt(invoke("plugin:fs|read_file", { path: "/etc/hostname" }));
      result = { before, chosen, read: Array.from(read), after };
    `,
      async () => {
        // The panel's window, or null once none is shown; undefined when the search ran out of time.
        const panel = () =>
          new Promise<string | null | undefined>((resolve) =>
            execFile("xdotool", ["search", "--onlyvisible", "--name", "^Import Recipes$"], { env: display.env, timeout: 15_000 },
              (error, stdout) => {
                const id = String(stdout).trim().split("\n").filter(Boolean).at(-1);
                resolve(id ?? ((error as { killed?: boolean } | null)?.killed ? undefined : null));
              }),
          );
        const shown = await until(panel, 60_000);
        // The panel: type the path into its location field and open it. On a busy
        // display keys can reach the panel before its field takes them, so the
        // path is typed again, over what is there, while the panel stays open.
        for (let attempt = 1; ; attempt++) {
          await xdotool(display, "windowactivate", "--sync", shown);
          await sleep(300);
          await xdotool(display, "key", "--clearmodifiers", "ctrl+l");
          await sleep(200);
          await xdotool(display, "key", "--clearmodifiers", "ctrl+a");
          await xdotool(display, "type", "--delay", "5", picked);
          await sleep(200);
          await xdotool(display, "key", "Return");
          const closed = await until(async () => (await panel()) === null && "closed", 20_000).catch(() => false);
          if (closed || attempt === 4) break;
        }
      },
    );
    expect(result).toMatchObject({
      before: { ok: false, error: expect.stringContaining("forbidden path: /etc/hostname") },
      chosen: picked,
      after: { ok: false, error: expect.stringContaining("forbidden path: /etc/hostname") },
    });
    expect((result as { read: number[] }).read).toEqual(Array.from(content));
  });
});
