import { Component, type ErrorInfo, type ReactNode } from "react";
import { ErrorFallback, type ErrorLevel } from "./ErrorFallback";

interface ErrorBoundaryProps {
  readonly children?: ReactNode;
  readonly level?: ErrorLevel;
}

interface ErrorBoundaryState {
  readonly hasError: boolean;
  readonly error: unknown;
}

/** Catches rendering failures below it; "Try Again" renders the children anew. */
export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { hasError: false, error: undefined };

  static getDerivedStateFromError(error: unknown): ErrorBoundaryState {
    return { hasError: true, error };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("ErrorBoundary caught an error:", error, info.componentStack);
  }

  private readonly retry = () => this.setState({ hasError: false, error: undefined });

  override render() {
    if (!this.state.hasError) return this.props.children;
    return <ErrorFallback error={this.state.error} level={this.props.level ?? "feature"} onRetry={this.retry} />;
  }
}
