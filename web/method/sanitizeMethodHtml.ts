/**
 * Reduces method HTML to the rich-text elements of the method editor, without
 * attributes. The input is parsed as an inert document and the output is built
 * from fresh elements, so nothing in it ever runs or loads: an `<img onerror>`
 * given to a live element's innerHTML fires even while detached.
 */
const keptElements = new Set([
  "p", "h1", "h2", "h3", "h4", "h5", "h6",
  "ul", "ol", "li", "blockquote", "pre", "code",
  "br", "hr", "strong", "b", "em", "i", "s", "strike", "del",
]);

// Dropped with everything inside them.
const droppedElements = new Set(["script", "style", "iframe", "frame", "frameset", "noframes", "template"]);

const copyChildren = (from: Node, to: Node, into: Document): void => {
  for (let child = from.firstChild; child; child = child.nextSibling) {
    if (child.nodeType === Node.TEXT_NODE) {
      to.appendChild(into.createTextNode(child.nodeValue ?? ""));
    } else if (child.nodeType === Node.ELEMENT_NODE) {
      const name = (child as Element).localName.toLowerCase();
      if (droppedElements.has(name)) continue;
      if (keptElements.has(name) && (child as Element).namespaceURI === "http://www.w3.org/1999/xhtml") {
        const element = into.createElement(name);
        copyChildren(child, element, into);
        to.appendChild(element);
      } else {
        copyChildren(child, to, into);
      }
    }
    // Comments, processing instructions and the rest carry nothing to keep.
  }
};

export const sanitizeMethodHtml = (html: string): string => {
  if (!html) return "";
  const parsed = new DOMParser().parseFromString(html, "text/html");
  const output = document.implementation.createHTMLDocument("");
  const container = output.createElement("div");
  copyChildren(parsed.body, container, output);
  return container.innerHTML;
};

