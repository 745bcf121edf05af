import { useEffect, useState } from 'react';
import { loginScreenConfig } from '../../../configs/auth/loginScreen';

/** Full-screen pictures that cross-fade to the next one at a fixed interval. */
export function LoginBackdrop() {
  const { backgrounds, backgroundIntervalMs, backgroundFadeMs } = loginScreenConfig;
  const [active, setActive] = useState(0);

  useEffect(() => {
    const timer = setInterval(() => setActive((index) => (index + 1) % backgrounds.length), backgroundIntervalMs);
    return () => clearInterval(timer);
  }, [backgrounds.length, backgroundIntervalMs]);

  return (
    <div className="ts-signin__backdrop" aria-hidden="true">
      {backgrounds.map((src, index) => (
        <div
          key={src}
          className="ts-signin__picture"
          data-active={index === active ? 'true' : undefined}
          style={{ backgroundImage: `url("${src}")`, transitionDuration: `${backgroundFadeMs}ms` }}
        />
      ))}
    </div>
  );
}
