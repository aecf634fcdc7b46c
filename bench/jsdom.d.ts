// The part of jsdom that scripts here use: a window with the browser's HTML parser.
declare module "jsdom" {
  export class JSDOM {
    constructor(html?: string);
    readonly window: Window & typeof globalThis;
  }
}
