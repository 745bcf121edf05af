import { useId } from 'react';

/** A setting that is on or off, with an optional line of explanation. */
export function SwitchRow({
  label,
  description,
  checked,
  disabled = false,
  onChange,
}: {
  label: string;
  description?: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
}) {
  const labelId = useId();
  const descriptionId = useId();
  return (
    <div className="ts-settings-row ts-settings-row--switch">
      <div className="ts-settings-row__text">
        <span id={labelId} className="ts-settings-row__label">
          {label}
        </span>
        {description ? (
          <span id={descriptionId} className="ts-settings-row__description">
            {description}
          </span>
        ) : null}
      </div>
      <button
        type="button"
        role="switch"
        className="ts-settings-switch"
        aria-checked={checked}
        aria-labelledby={labelId}
        aria-describedby={description ? descriptionId : undefined}
        disabled={disabled}
        onClick={() => onChange(!checked)}
      >
        <span className="ts-settings-switch__thumb" aria-hidden="true" />
      </button>
    </div>
  );
}
