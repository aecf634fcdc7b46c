/** The window's title bar lies over the page's top strip, which moves the window when dragged. */
const dragRegionAttribute = "data-morvel-drag-region";

export const installDesktopChrome = (doc: Document = document): void => {
  doc.body.classList.add("desktop-shell");
  const strip = doc.createElement("div");
  strip.className = "desktop-drag-region";
  strip.setAttribute(dragRegionAttribute, "");
  doc.body.prepend(strip);
};
