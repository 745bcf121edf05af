export interface CrashReportInput {
  error: unknown;
  componentStack?: string | null;
  now?: Date;
}

function describe(error: unknown): { name: string; message: string; stack?: string } {
  if (error instanceof Error) return { name: error.name, message: error.message, stack: error.stack };
  return { name: typeof error, message: String(error) };
}

/** The plain-text report shown on the crash screen, ready to copy. */
export function buildCrashReport({ error, componentStack, now = new Date() }: CrashReportInput): string {
  const { name, message, stack } = describe(error);
  const lines = [`Time: ${now.toISOString()}`, '', `Error Name: ${name}`, `Error Message: ${message}`];
  if (stack) lines.push('', '--- Stack Trace ---', stack);
  if (componentStack?.trim()) lines.push('', '--- Component Tree ---', componentStack.replace(/^\n+/, ''));
  return lines.join('\n');
}
