export { ErrorBoundary } from "./ErrorBoundary";
export { ErrorFallback, type ErrorFallbackProps, type ErrorLevel } from "./ErrorFallback";
