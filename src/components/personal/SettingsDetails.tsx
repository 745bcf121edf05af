import { FloatingFocusManager, useDismiss, useFloating, useInteractions } from '@floating-ui/react';
import { useId, useRef, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { getPrimaryPanelRegistration } from '../../configs/ui/primaryPanelRegistry';
import { zIndex } from '../../configs/ui/zIndex';
import { useIsTabletUp } from '../../hooks/shell/useMediaQuery';
import { FloatingPanel } from '../common/sheet/FloatingPanel';

const DETAILS_SNAP_POINTS = [0.55, 0.82, 1] as const;

export interface SettingsDetailsProps {
  open: boolean;
  onClose: () => void;
  /** The id of the child sheet on narrow screens. */
  sheetId: string;
  /** Widest the card may be on wide screens, in px. */
  maxWidthPx: number;
  title: string;
  subtitle: string;
  closeLabel: string;
  children: ReactNode;
}

function CloseButton({ label, onClick, buttonRef }: { label: string; onClick: () => void; buttonRef?: React.Ref<HTMLButtonElement> }) {
  return (
    <button ref={buttonRef} type="button" className="ts-settings-details__close" aria-label={label} onClick={onClick}>
      <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
        <path d="M6 6l12 12M18 6L6 18" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
      </svg>
    </button>
  );
}

function DetailsModal({ onClose, maxWidthPx, title, subtitle, closeLabel, children }: Omit<SettingsDetailsProps, 'open' | 'sheetId'>) {
  const titleId = useId();
  const closeRef = useRef<HTMLButtonElement>(null);
  // Focus moves to the close button, Tab stays inside the card, Escape closes, and focus
  // goes back to whatever opened the dialog.
  const { refs, context } = useFloating({
    open: true,
    onOpenChange: (open) => {
      if (!open) onClose();
    },
  });
  const { getFloatingProps } = useInteractions([useDismiss(context, { outsidePress: false })]);

  return createPortal(
    <div className="ts-settings-modal" style={{ zIndex: zIndex.dialog }}>
      <div className="ts-settings-modal__backdrop" aria-hidden="true" onClick={onClose} />
      <FloatingFocusManager context={context} initialFocus={closeRef} returnFocus modal>
        <section
          ref={refs.setFloating}
          {...getFloatingProps()}
          className="ts-settings-modal__card"
          role="dialog"
          aria-modal="true"
          aria-labelledby={titleId}
          style={{ '--ts-settings-modal-max-width': `${maxWidthPx}px` } as CSSProperties}
        >
          <header className="ts-settings-details__header">
            <div>
              <h2 id={titleId} className="ts-settings-details__title">
                {title}
              </h2>
              <p className="ts-settings-details__subtitle">{subtitle}</p>
            </div>
            <CloseButton label={closeLabel} onClick={onClose} buttonRef={closeRef} />
          </header>
          <div className="ts-settings-details__body">{children}</div>
        </section>
      </FloatingFocusManager>
    </div>,
    document.body,
  );
}

/**
 * A detail view of the settings panel: a dialog over the page on wide
 * screens, a child sheet over the panel's own sheet on narrow ones.
 */
export function SettingsDetails(props: SettingsDetailsProps) {
  const isTabletUp = useIsTabletUp();
  if (isTabletUp) return props.open ? <DetailsModal {...props} /> : null;
  return (
    <FloatingPanel
      id={props.sheetId}
      open={props.open}
      onOpenChange={(open) => {
        if (!open) props.onClose();
      }}
      mode="child"
      parentId={getPrimaryPanelRegistration('personal').mobilePanelId}
      snapPoints={DETAILS_SNAP_POINTS}
      initialSnap="70"
      showBackdrop
      label={props.title}
    >
      <div className="ts-settings-details">
        <header className="ts-settings-details__header">
          <div>
            <h2 className="ts-settings-details__title">{props.title}</h2>
            <p className="ts-settings-details__subtitle">{props.subtitle}</p>
          </div>
          <CloseButton label={props.closeLabel} onClick={props.onClose} />
        </header>
        <div className="ts-settings-details__body">{props.children}</div>
      </div>
    </FloatingPanel>
  );
}
