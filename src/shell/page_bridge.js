// The page's side of the command bridge, added to the page's own world before its first
// script (src/shell/injected_scripts.cpp fills in the names written %LIKE_THIS%). Calls travel as JSON text
// over a MessagePort that the isolated world hands over once; calls made before it arrives
// wait in order. Typed arrays and ArrayBuffers cross as base64 text, channels as their
// marker text. Also the title bar's drag strip and the count of the frame's own camera asks.
(() => {
  "use strict";
  if (window.top !== window || window.opener || Object.prototype.hasOwnProperty.call(window, "__MORVEL__")) return;
  const CHANNEL_PREFIX = "%CHANNEL_PREFIX%";
  const DRAG_ATTRIBUTE = "%DRAG_ATTRIBUTE%";
  const rand32 = () => crypto.getRandomValues(new Uint32Array(1))[0];
  let port = null;
  const outbox = [];
  const pending = new Map();
  const channels = new Map();
  const listenerChannels = new Map();
  let nextCall = 1;
  // Ids differ between documents, so a message meant for an earlier page finds nothing here.
  let nextChannel = rand32() * 1024;

  const toBase64 = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };
  function replacer(_key, value) {
    if (value instanceof ArrayBuffer) return toBase64(new Uint8Array(value));
    if (ArrayBuffer.isView(value)) {
      return toBase64(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
    }
    return value;
  }

  class Channel {
    #id;
    constructor(onmessage) {
      this.#id = nextChannel++;
      this.onmessage = typeof onmessage === "function" ? onmessage : () => {};
      channels.set(this.#id, this);
    }
    get id() { return this.#id; }
    toJSON() { return CHANNEL_PREFIX + this.#id; }
  }
  Object.freeze(Channel.prototype);

  function post(text) {
    if (port) port.postMessage(text);
    else outbox.push(text);
  }

  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const id = nextCall++;
      let text;
      try {
        text = JSON.stringify({ id, cmd: String(cmd), args: args === undefined ? null : args }, replacer);
      } catch (error) {
        reject(error);
        return;
      }
      pending.set(id, { resolve, reject });
      post(text);
    });
  }

  function receive(text) {
    let message;
    try { message = JSON.parse(text); } catch { return; }
    if (message.kind === "reply") {
      const call = pending.get(message.id);
      if (!call) return;
      pending.delete(message.id);
      if (message.ok) call.resolve(message.value);
      else call.reject(message.error);
    } else if (message.kind === "channel") {
      const channel = channels.get(message.id);
      if (channel) channel.onmessage(message.message);
    }
  }

  async function listen(event, handler) {
    const channel = new Channel((message) => handler(message));
    try {
      const eventId = await invoke("plugin:event|listen", { event, target: { kind: "Any" }, handler: channel });
      listenerChannels.set(eventId, channel.id);
      return eventId;
    } catch (error) {
      channels.delete(channel.id);
      throw error;
    }
  }

  async function unlisten(event, eventId) {
    await invoke("plugin:event|unlisten", { event, eventId });
    channels.delete(listenerChannels.get(eventId));
    listenerChannels.delete(eventId);
  }

  window.addEventListener("message", (e) => {
    if (port || e.source !== window || !e.data || e.data.__morvelPort !== true || !e.ports[0]) return;
    e.stopImmediatePropagation();
    port = e.ports[0];
    port.onmessage = (m) => receive(m.data);
    for (const text of outbox.splice(0)) port.postMessage(text);
  }, true);

  Object.defineProperty(window, "__MORVEL__", {
    value: Object.freeze({ invoke, listen, unlisten, Channel }),
    writable: false,
    configurable: false,
    enumerable: true,
  });

  // The drag strip: a move of 3 px with the left button held starts a window move; a
  // move begun on the press itself would swallow double clicks.
  const onStrip = (target) => target instanceof Element && target.hasAttribute(DRAG_ATTRIBUTE);
  let press = null;
  window.addEventListener("mousedown", (e) => {
    press = e.button === 0 && e.detail < 2 && onStrip(e.target) ? { x: e.screenX, y: e.screenY } : null;
  }, true);
  window.addEventListener("mousemove", (e) => {
    if (!press) return;
    if ((e.buttons & 1) === 0) { press = null; return; }
    if (Math.hypot(e.screenX - press.x, e.screenY - press.y) >= 3) {
      press = null;
      invoke("plugin:window|start_dragging").catch(() => {});
    }
  }, true);
  window.addEventListener("mouseup", () => { press = null; }, true);
  window.addEventListener("dblclick", (e) => {
    if (e.button === 0 && onStrip(e.target)) invoke("plugin:window|internal_toggle_maximize").catch(() => {});
  }, true);

  // The web view does not say which frame asks for the camera. Calls made in this
  // frame are noted while they wait; a frame of another origin has a getUserMedia of
  // its own and cannot reach these notes, so its asks find none and are refused.
  const media = window.MediaDevices && MediaDevices.prototype;
  const getUserMedia = media && media.getUserMedia;
  const cameraAsks = [];
  if (typeof getUserMedia === "function") {
    Object.defineProperty(media, "getUserMedia", {
      configurable: true,
      writable: true,
      value: function (constraints) {
        const ask = { taken: false };
        cameraAsks.push(ask);
        const settled = () => { const at = cameraAsks.indexOf(ask); if (at >= 0) cameraAsks.splice(at, 1); };
        try {
          const answer = getUserMedia.call(this, constraints);
          answer.then(settled, settled);
          return answer;
        } catch (error) {
          settled();
          throw error;
        }
      },
    });
  }
  Object.defineProperty(window, "%CAMERA_ASK%", {
    value: () => {
      const ask = cameraAsks.find((a) => !a.taken);
      if (ask) ask.taken = true;
      return Boolean(ask);
    },
  });
})();
