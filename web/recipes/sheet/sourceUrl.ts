/** How a source address reads at rest: its host name, else the text cut to 25 characters. */
export const sourceLabel = (text: string): string => {
  try {
    return new URL(text).hostname;
  } catch {
    return text.length > 25 ? `${text.slice(0, 25)}...` : text;
  }
};

/** Only web page addresses are opened. */
export const isWebAddress = (text: string): boolean => {
  try {
    const { protocol } = new URL(text);
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
};
