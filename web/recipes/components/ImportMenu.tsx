import { Download } from "lucide-react";
import { Button, DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../../ui";

interface ImportMenuProps {
  readonly onImportFile: () => void;
  /** Only where a page can be fetched from any site (the desktop window). */
  readonly onImportUrl?: (() => void) | undefined;
  /** The word beside the icon; phones show the icon alone. */
  readonly showLabel: boolean;
}

/** The header's way to import into a library that already holds recipes. */
export function ImportMenu({ onImportFile, onImportUrl, showLabel }: ImportMenuProps) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button type="button" variant="outline" size={showLabel ? "sm" : "icon-sm"} aria-label="Import recipes" title="Import recipes">
          <Download aria-hidden />
          {showLabel ? "Import" : null}
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        <DropdownMenuItem onSelect={onImportFile}>Import File</DropdownMenuItem>
        {onImportUrl ? <DropdownMenuItem onSelect={onImportUrl}>Import from URL</DropdownMenuItem> : null}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
