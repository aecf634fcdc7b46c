interface NameAndDescription {
  cleanName: string;
  description?: string;
}

/** Splits at the first comma: 'flour, sifted' is the name 'flour' described as 'sifted'. */
export function splitNameAndDescription(text: string): NameAndDescription {
  const comma = text.indexOf(",");
  if (comma > 0) {
    const description = text.slice(comma + 1).trim();
    if (description !== "") return { cleanName: text.slice(0, comma).trim(), description };
  }
  return { cleanName: text };
}
