// @vitest-environment jsdom
import { renderToString } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { ScreenDialogsProvider, useScreenDialogs, type ScreenDialogs } from "./screenDialogs";

const Importer = () => {
  const { ImportFromFile } = useScreenDialogs();
  return <ImportFromFile open onOpenChange={() => {}} />;
};

const nothing = () => null;
const dialogs: ScreenDialogs = {
  ImportFromFile: () => <p>import dialog</p>,
  ImportFromUrl: nothing,
  ScheduleMeal: nothing,
  AddToGroceryList: nothing,
  AddRecipesToGroceryList: nothing,
  CookMode: nothing,
};

describe("the table of dialogs screens open of one another", () => {
  it("hands a screen the frame's dialog", () => {
    const html = renderToString(
      <ScreenDialogsProvider value={dialogs}>
        <Importer />
      </ScreenDialogsProvider>,
    );
    expect(html).toContain("import dialog");
  });

  it("fails loudly for a screen rendered without the table", () => {
    expect(() => renderToString(<Importer />)).toThrow("ScreenDialogsProvider");
  });
});
