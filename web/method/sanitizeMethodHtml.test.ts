// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { sanitizeMethodHtml } from "./sanitizeMethodHtml";

describe("sanitizeMethodHtml", () => {
  it.each([
    ["attributes go", '<p class="x" style="color:red" onclick="alert(1)">Mix</p>', "<p>Mix</p>"],
    ["event attributes on pictures go with the picture", '<p>a<img src=x onerror="window.__pwned=1">b</p>', "<p>ab</p>"],
    ["script dropped with its content", "<p>Mix</p><script>window.__pwned=1</script><p>Bake</p>", "<p>Mix</p><p>Bake</p>"],
    ["style dropped with its content", "<style>p{}</style><p>Mix</p>", "<p>Mix</p>"],
    ["iframe dropped with its content", '<p>a</p><iframe src="https://x">inside</iframe>', "<p>a</p>"],
    ["frame-set content dropped", "<frameset><frame src=x></frameset>", ""],
    ["unknown elements replaced by their content", '<div><span>Mix <a href="javascript:x">well</a></span></div>', "Mix well"],
    ["every format element kept", "<h1>a</h1><h6>b</h6><ul><li><p>c</p></li></ul><ol><li>d</li></ol><blockquote>e</blockquote><pre><code>f</code></pre><p><strong>g</strong><b>h</b><em>i</em><i>j</i><s>k</s><del>l</del><code>m</code><br>n</p><hr>",
      "<h1>a</h1><h6>b</h6><ul><li><p>c</p></li></ul><ol><li>d</li></ol><blockquote>e</blockquote><pre><code>f</code></pre><p><strong>g</strong><b>h</b><em>i</em><i>j</i><s>k</s><del>l</del><code>m</code><br>n</p><hr>"],
    ["svg script dropped, svg unwrapped", "<svg><script>x()</script><text>t</text></svg>", "t"],
    ["text is escaped", "<p>1 &lt; 2 &amp; &quot;hot&quot;</p>", '<p>1 &lt; 2 &amp; "hot"</p>'],
    ["comments dropped", "<p>a<!-- b --></p>", "<p>a</p>"],
    ["empty", "", ""],
  ])("%s", (_name, html, expected) => {
    expect(sanitizeMethodHtml(html)).toBe(expected);
  });

  it("never runs what it is given", async () => {
    const global = window as unknown as { __pwned?: number };
    sanitizeMethodHtml('<img src=x onerror="window.__pwned=1"><script>window.__pwned=1</script>');
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(global.__pwned).toBeUndefined();
  });
});
