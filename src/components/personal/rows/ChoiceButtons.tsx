import { useId } from 'react';

export interface Choice<T extends string> {
  value: T;
  label: string;
}

/** A labelled row of buttons of which one is the current choice. */
export function ChoiceButtons<T extends string>({
  label,
  choices,
  value,
  onChange,
}: {
  label: string;
  choices: readonly Choice<T>[];
  value: T;
  onChange: (value: T) => void;
}) {
  const labelId = useId();
  return (
    <div className="ts-settings-row">
      <span id={labelId} className="ts-settings-row__label">
        {label}
      </span>
      <div className="ts-settings-choices" role="group" aria-labelledby={labelId}>
        {choices.map((choice) => (
          <button
            key={choice.value}
            type="button"
            className={choice.value === value ? 'ts-settings-choice is-selected' : 'ts-settings-choice'}
            aria-pressed={choice.value === value}
            onClick={() => onChange(choice.value)}
          >
            {choice.label}
          </button>
        ))}
      </div>
    </div>
  );
}
