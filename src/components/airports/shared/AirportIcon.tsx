/** A small control-tower mark for airport rows and headers. */
export function AirportIcon({ size = 18, ifr = false }: { size?: number; ifr?: boolean }) {
  return (
    <svg
      className={ifr ? 'ts-airport-icon is-ifr' : 'ts-airport-icon'}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      <path d="M8 3h8l-1.5 5h-5z" />
      <path d="M10 8v9M14 8v9" />
      <path d="M5 21h14M7 17h10l1 4H6z" />
    </svg>
  );
}
