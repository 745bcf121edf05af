import { ShellIcon } from '../../shell/icons';

/** The airport mark of rows and headers; IFR airports take the accent colour. */
export function AirportIcon({ size = 18, ifr = false }: { size?: number; ifr?: boolean }) {
  return (
    <span className={ifr ? 'ts-airport-icon is-ifr' : 'ts-airport-icon'}>
      <ShellIcon name="buildings" size={size} />
    </span>
  );
}
