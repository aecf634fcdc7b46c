import { Suspense } from "react";
import { appDatabase } from "../data";
import { ErrorBoundary } from "../errors";
import { DarvoProvider } from "../store/react";
import { UpdateBanner } from "../settings";
import { TooltipProvider } from "../ui";
import type { AppRouter } from "./AppRouter";
import { AppRoutes } from "./AppRoutes";
import { AppToaster } from "./AppToaster";
import { DeepLinkHandler } from "./DeepLinkHandler";
import { NavStateRecorder } from "./NavStateRecorder";
import { SaveFailureNotice } from "./SaveFailureNotice";
import { SavingNotice } from "./SavingNotice";
import { StartingScreen } from "./StartingScreen";
import { StoppedImportNotice } from "./StoppedImportNotice";

/**
 * The boundary sits outside the store's provider, so any failure replaces
 * the whole window; the update banner and the toaster sit outside the router,
 * so they outlive route changes.
 */
export const App = ({ Router }: { readonly Router: AppRouter }) => (
  <ErrorBoundary>
    <DarvoProvider value={appDatabase}>
      <TooltipProvider delayDuration={0}>
        <Router>
          <NavStateRecorder />
          <DeepLinkHandler>
            <Suspense fallback={<StartingScreen />}>
              <AppRoutes />
            </Suspense>
          </DeepLinkHandler>
        </Router>
        <UpdateBanner />
        <AppToaster />
        <SaveFailureNotice />
        <SavingNotice />
        <StoppedImportNotice />
      </TooltipProvider>
    </DarvoProvider>
  </ErrorBoundary>
);
