/** The card around a text editor, ringed while its text has the focus as a field's is. */
export const editorFrameClassName =
  "rounded-lg border bg-card has-[.ProseMirror-focused]:border-ring has-[.ProseMirror-focused]:ring-[3px] has-[.ProseMirror-focused]:ring-ring/50";
