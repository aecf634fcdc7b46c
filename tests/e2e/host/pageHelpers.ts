// The helpers a window test's page script starts with: report an event, wait for what the
// page shows, find by text, the recipe sheet's fields, and run the script's body, whose
// failure is reported as `failedEvent`.
export const pageHelpers = (failedEvent: string) => `
  const emit = (event, payload) => __MORVEL__.invoke("plugin:event|emit", { event, payload });
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const wait = async (find, ms = 120000) => {
    const started = Date.now();
    for (;;) {
      const found = find();
      if (found) return found;
      if (Date.now() - started > ms) throw new Error("timed out waiting: " + find);
      await sleep(50);
    }
  };
  const byText = (selector, text) => [...document.querySelectorAll(selector)].find((e) => e.textContent.trim() === text);
  const titleField = () => document.querySelector('textarea[aria-label="Recipe Title"]');
  const methodField = () => document.querySelector('.method-editor [contenteditable="true"]');
  const run = (body) => body().catch((error) => emit(${JSON.stringify(failedEvent)}, String(error)));
`;
