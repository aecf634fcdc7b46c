/** An absolute http or https address, after trimming: the only kind of page an import fetches. */
export const isImportableUrl = (text: string): boolean => {
  try {
    const { protocol } = new URL(text.trim());
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
};
