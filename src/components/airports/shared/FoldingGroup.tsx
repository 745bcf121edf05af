import { useId, useState, type ReactNode } from 'react';

/** A titled section that folds; open at first, its state lives as long as the view. */
export function FoldingGroup({
  title,
  badge,
  actions,
  children,
}: {
  title: ReactNode;
  badge?: ReactNode;
  actions?: ReactNode;
  children: ReactNode;
}) {
  const [open, setOpen] = useState(true);
  const bodyId = useId();
  return (
    <section className="ts-airport-group">
      <div className="ts-airport-group-head">
        <button
          type="button"
          className="ts-airport-group-toggle"
          aria-expanded={open}
          aria-controls={bodyId}
          onClick={() => setOpen((v) => !v)}
        >
          <span className="ts-airport-group-chevron" aria-hidden="true">
            {open ? '▾' : '▸'}
          </span>
          <span className="ts-airport-group-title">{title}</span>
          {badge !== undefined ? <span className="ts-airport-badge">{badge}</span> : null}
        </button>
        {actions}
      </div>
      {open ? (
        <div id={bodyId} className="ts-airport-group-body">
          {children}
        </div>
      ) : null}
    </section>
  );
}
