// The command bridge in the real program: refusal texts, commands nobody provides,
// events in order, large binary payloads, frames of other origins and the navigation lock.
import http from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, expect, test } from "vitest";
import { PROBE, launch, scriptFile, startDisplay, type Display } from "./host/harness";

let display: Display;
let server: http.Server;
const hits: string[] = [];

beforeAll(async () => {
  display = await startDisplay();
  server = http.createServer((req, res) => {
    hits.push(req.url ?? "");
    res.writeHead(200, { "Content-Type": "text/html" }).end("<script>parent.postMessage('loaded', '*')</script>");
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
});
afterAll(async () => {
  server?.close();
  await display?.stop();
});

// Runs in the page's own world, like the page's scripts; reports one record.
const pageScript = (webAddress: string) => `(async () => {
  const bridge = window.__MORVEL__;
  const report = {};
  const outcome = async (promise) => {
    try { return { value: await promise }; } catch (error) { return { error }; }
  };
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  // The test's wait for the report bounds these.
  const until = async (condition) => { while (!condition()) await wait(20); };

  report.setTitle = await outcome(bridge.invoke("plugin:window|set_title", { value: "Hacked" }));
  report.unknown = await outcome(bridge.invoke("plugin:nope|x"));
  report.trayNotProvided = await outcome(bridge.invoke("plugin:tray|new", {}));
  // Called by no page code: not granted.
  report.title = await outcome(bridge.invoke("plugin:window|title"));

  window.__MORVEL__ = null;
  report.readOnly = window.__MORVEL__ === bridge && Object.isFrozen(bridge) && delete window.__MORVEL__ === false;
  report.handlerInPageWorld = typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.morvel);

  // Events reach the page in the order they were emitted, and not after unlisten.
  const ticks = [];
  const id = await bridge.listen("probe://tick", (e) => ticks.push(e.payload));
  for (let i = 0; i < 50; i++) bridge.invoke("plugin:event|emit", { event: "probe://tick", payload: i });
  await until(() => ticks.length >= 50);
  await bridge.unlisten("probe://tick", id);
  await bridge.invoke("plugin:event|emit", { event: "probe://tick", payload: 99 });
  // Events come in the order they were emitted: once a later one is heard, 99 would have been.
  let marked = false;
  const markId = await bridge.listen("probe://mark", () => { marked = true; });
  await bridge.invoke("plugin:event|emit", { event: "probe://mark" });
  await until(() => marked);
  await bridge.unlisten("probe://mark", markId);
  report.ticks = ticks;

  // 5 MB of bytes cross as base64 text both ways.
  const big = new Uint8Array(5 * 1024 * 1024);
  for (let i = 0; i < big.length; i++) big[i] = (i * 31) & 255;
  let echoed;
  const bytesId = await bridge.listen("probe://bytes", (e) => { echoed = e.payload; });
  await bridge.invoke("plugin:event|emit", { event: "probe://bytes", payload: big });
  await until(() => echoed !== undefined);
  await bridge.unlisten("probe://bytes", bytesId);
  const back = typeof echoed === "string" ? Uint8Array.from(atob(echoed), (c) => c.charCodeAt(0)) : new Uint8Array();
  report.bytesRoundTrip = back.length === big.length && back.every((b, i) => b === big[i]);

  // A frame of another origin (sandboxed: an opaque origin) finds no bridge.
  const fromFrame = new Promise((resolve) => window.addEventListener("message", (e) => {
    if (e.data && e.data.frame) resolve(e.data.frame);
  }));
  const frame = document.createElement("iframe");
  frame.sandbox = "allow-scripts";
  frame.srcdoc = "<script>" +
    "let viaParent; try { viaParent = typeof parent.__MORVEL__; } catch (e) { viaParent = 'blocked'; }" +
    "const handler = typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.morvel);" +
    "parent.postMessage({ frame: { own: typeof window.__MORVEL__, viaParent, handler } }, '*');" +
    "<\\/script>";
  document.body.append(frame);
  report.frame = await fromFrame;

  // Frames and the page itself stay on our origin.
  const webFrame = document.createElement("iframe");
  webFrame.src = "${webAddress}/frame";
  document.body.append(webFrame);
  await wait(500);
  await bridge.invoke("plugin:event|emit", { event: "probe://report", payload: report });
  location.href = "${webAddress}/top";
  await wait(700);
  await bridge.invoke("plugin:event|emit", { event: "probe://still-here", payload: location.origin });
})();`;

test("the page reaches exactly the granted commands, and nothing else reaches the bridge", async () => {
  const address = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  const program = launch(display, PROBE, ["--script", scriptFile(display, pageScript(address))]);
  try {
    const report = (await program.waitForEvent("probe://report", 60_000)) as Record<string, unknown>;
    expect(report.setTitle).toEqual({ error: "Command plugin:window|set_title not allowed by ACL" });
    expect(report.unknown).toEqual({ error: "Command plugin:nope|x not found" });
    expect(report.trayNotProvided).toEqual({ error: "Command plugin:tray|new not found" });
    expect(report.title).toEqual({ error: "Command plugin:window|title not allowed by ACL" });
    expect(report.readOnly).toBe(true);
    expect(report.handlerInPageWorld).toBe("undefined");
    expect(report.ticks).toEqual(Array.from({ length: 50 }, (_, i) => i));
    expect(report.bytesRoundTrip).toBe(true);
    expect(report.frame).toEqual({ own: "undefined", viaParent: "blocked", handler: "undefined" });

    expect(await program.waitForEvent("probe://still-here")).toBe("morvel-app://localhost");
    expect(hits).toEqual([]);
  } finally {
    await program.stop();
  }
});

test("extra routes on the page's scheme are answered from any thread", async () => {
  const script = `(async () => {
    const events = [];
    await __MORVEL__.listen("probe://route-called", (e) => events.push(e.payload));
    const res = await fetch("/probe/echo/a%20b?x=1", { method: "POST", body: "hello", headers: { "X-Test": "t" } });
    const body = await res.json();
    while (events.length === 0) await new Promise((r) => setTimeout(r, 20));
    __MORVEL__.invoke("plugin:event|emit", { event: "probe://route", payload: {
      status: res.status, type: res.headers.get("content-type"), probe: res.headers.get("x-probe"),
      cache: res.headers.get("cache-control"), body, events } });
  })();`;
  const program = launch(display, PROBE, ["--script", scriptFile(display, script)]);
  try {
    const route = (await program.waitForEvent("probe://route")) as { body: { headers: Record<string, string> }; events: string[] };
    expect(route).toMatchObject({ status: 201, type: "application/json", probe: "yes", cache: "no-store" });
    expect(route.body).toMatchObject({ method: "POST", path: "/probe/echo/a%20b", query: "x=1", body: "hello", window: "main" });
    expect(route.body.headers["x-test"]).toBe("t");
    expect(route.body.headers.referer).toBe("morvel-app://localhost/index.html");
    expect(route.events).toEqual(["/probe/echo/a%20b"]);
  } finally {
    await program.stop();
  }
});

test("after a reload the new page has a working bridge and hears its own subscriptions", async () => {
  const script = `(async () => {
    const bridge = window.__MORVEL__;
    if (!sessionStorage.getItem("reloaded")) {
      sessionStorage.setItem("reloaded", "1");
      await bridge.listen("probe://old", () => {});
      location.reload();
      return;
    }
    const heard = [];
    await bridge.listen("probe://new", (e) => heard.push(e.payload));
    await bridge.invoke("plugin:event|emit", { event: "probe://old", payload: "to nobody" });
    await bridge.invoke("plugin:event|emit", { event: "probe://new", payload: "to the new page" });
    for (let i = 0; i < 600 && heard.length === 0; i++) await new Promise((r) => setTimeout(r, 50));
    bridge.invoke("plugin:event|emit", { event: "probe://after-reload", payload: { heard } });
  })();`;
  const program = launch(display, PROBE, ["--script", scriptFile(display, script)]);
  try {
    expect(await program.waitForEvent("probe://after-reload")).toEqual({ heard: ["to the new page"] });
    // Each page reports its start from its own load event, which need not reach us before the script's report.
    await expect.poll(() => program.events.filter((e) => e.name === "morvel://page-started").length, { timeout: 30_000 }).toBe(2);
  } finally {
    await program.stop();
  }
});

test("services hear of each subscription and may answer it at once", async () => {
  const script = `(async () => {
    const heard = [];
    await __MORVEL__.listen("probe://heard-listen", (e) => heard.push(e.payload));
    for (let i = 0; i < 600 && heard.length === 0; i++) await new Promise((r) => setTimeout(r, 50));
    __MORVEL__.invoke("plugin:event|emit", { event: "probe://listen-report", payload: heard });
  })();`;
  const program = launch(display, PROBE, ["--listen-echo", "--script", scriptFile(display, script)]);
  try {
    expect(await program.waitForEvent("probe://listen-report")).toEqual([
      { event: "probe://heard-listen", window: "main" },
    ]);
  } finally {
    await program.stop();
  }
});
