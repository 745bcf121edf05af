import {
  offset,
  shift,
  useDismiss,
  useFloating,
  useFocus,
  useHover,
  useInteractions,
  useRole,
  type Placement,
} from '@floating-ui/react';
import { cloneElement, useState, type ReactElement, type Ref } from 'react';
import { zIndex } from '../../configs/ui/zIndex';

export const tooltipDelayMs = { open: 180, close: 80 } as const;

interface NavTooltipProps {
  label: string;
  placement?: Placement;
  children: ReactElement<{ ref?: Ref<HTMLElement> } & Record<string, unknown>>;
}

/** A text tooltip beside a rail button: shown 180 ms after hover or on focus, hidden 80 ms after leaving. */
export function NavTooltip({ label, placement = 'right', children }: NavTooltipProps) {
  const [open, setOpen] = useState(false);
  const { refs, floatingStyles, context } = useFloating({
    open,
    onOpenChange: setOpen,
    placement,
    middleware: [offset(10), shift({ padding: 8 })],
  });
  const hover = useHover(context, { delay: tooltipDelayMs, move: false });
  const focus = useFocus(context);
  const dismiss = useDismiss(context);
  const role = useRole(context, { role: 'tooltip' });
  const { getReferenceProps, getFloatingProps } = useInteractions([hover, focus, dismiss, role]);

  return (
    <>
      {cloneElement(children, { ref: refs.setReference, ...getReferenceProps(children.props) })}
      {/* drawn inside the rail, so it stays within the rail's landmark */}
      {open ? (
        <div ref={refs.setFloating} className="ts-nav-tooltip" style={{ ...floatingStyles, zIndex: zIndex.tooltip }} {...getFloatingProps()}>
          {label}
        </div>
      ) : null}
    </>
  );
}
