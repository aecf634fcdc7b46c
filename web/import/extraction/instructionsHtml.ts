import { escapeHtml } from "../../method";
import { paragraphsHtml, stepListHtml } from "./htmlText";

type JsonObject = Record<string, unknown>;

const isObject = (value: unknown): value is JsonObject => typeof value === "object" && value !== null && !Array.isArray(value);

const stepText = (member: unknown): string => {
  if (typeof member === "string") return member;
  if (isObject(member)) {
    const text = member["text"] ?? member["name"];
    return typeof text === "string" ? text : "";
  }
  return "";
};

const stepList = (members: readonly unknown[]) => stepListHtml(members.map(stepText));

const hasTag = /<[a-z][\s\S]*>/i;

/** A schema.org `recipeInstructions` value as method HTML. */
export const instructionsToHtml = (value: unknown): string => {
  if (value === undefined || value === null || value === "") return "";
  if (typeof value === "string") {
    const text = value.trim();
    return hasTag.test(text) ? text : paragraphsHtml(text);
  }
  if (!Array.isArray(value)) return "";
  if (!value.some((member) => isObject(member) && member["@type"] === "HowToSection")) return stepList(value);
  return value
    .map((member) => {
      if (typeof member === "string") return stepList([member]);
      if (!isObject(member)) return "";
      if (member["@type"] === "HowToStep") return stepList([member]);
      if (member["@type"] !== "HowToSection") return "";
      const heading = typeof member["name"] === "string" && member["name"] ? `<h3>${escapeHtml(member["name"])}</h3>` : "";
      const steps = member["itemListElement"];
      return heading + (Array.isArray(steps) ? stepList(steps) : steps === undefined ? "" : stepList([steps]));
    })
    .join("");
};
