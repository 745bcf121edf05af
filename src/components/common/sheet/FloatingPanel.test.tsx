import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../../i18n';
import { FloatingPanel, type FloatingPanelProps } from './FloatingPanel';
import { FloatingPanelProvider, useFloatingPanel } from './FloatingPanelProvider';

beforeAll(async () => {
  await i18n.changeLanguage('en-US');
});

afterEach(() => {
  cleanup();
  document.getElementById('ts-portal-root')?.remove();
});

function Owned(props: Omit<FloatingPanelProps, 'open' | 'onOpenChange'> & { startOpen?: boolean; onClosed?: () => void }) {
  const { startOpen = true, onClosed, ...rest } = props;
  const [open, setOpen] = useState(startOpen);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        open {props.id}
      </button>
      <FloatingPanel
        {...rest}
        open={open}
        onOpenChange={(next) => {
          setOpen(next);
          if (!next) onClosed?.();
        }}
      />
    </>
  );
}

const sheet = (id: string) => document.getElementById(id)!;

describe('floating panel', () => {
  it('with closeOnAction, a marked button closes it and an unmarked one does not', async () => {
    const closed = vi.fn();
    render(
      <FloatingPanelProvider>
        <Owned id="picker" closeOnAction onClosed={closed}>
          <button type="button">keep</button>
          <button type="button" data-panel-close="true">
            <span>choose</span>
          </button>
        </Owned>
      </FloatingPanelProvider>,
    );
    fireEvent.click(screen.getByText('keep'));
    await act(async () => {});
    expect(closed).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('choose'));
    await act(async () => {});
    expect(closed).toHaveBeenCalledTimes(1);
    expect(sheet('picker').className).toContain('is-closed');
  });

  it('stacks a child above its parent, dims the parent, and a sibling closes both', async () => {
    const closedParent = vi.fn();
    const closedChild = vi.fn();
    render(
      <FloatingPanelProvider>
        <Owned id="parent" onClosed={closedParent}>parent</Owned>
        <Owned id="child" mode="child" startOpen={false} onClosed={closedChild}>child</Owned>
        <Owned id="other" startOpen={false}>other</Owned>
      </FloatingPanelProvider>,
    );
    fireEvent.click(screen.getByText('open child'));
    const layer = (id: string) => document.querySelector<HTMLElement>(`[data-sheet-layer="${id}"]`)!;
    expect(Number(layer('child').style.zIndex)).toBe(Number(layer('parent').style.zIndex) + 20);
    expect(sheet('parent').parentElement!.className).toContain('is-covered');
    expect(screen.getAllByRole('button', { name: 'Close panel' })).toHaveLength(1);

    fireEvent.click(screen.getByText('open other'));
    await act(async () => {});
    expect(closedParent).toHaveBeenCalledTimes(1);
    expect(closedChild).toHaveBeenCalledTimes(1);
    expect(sheet('other').className).toContain('is-open');
  });

  it('in full screen announces each change of scroll direction, ignoring small moves', () => {
    const seen: unknown[] = [];
    const listener = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener('ts-floatingpanel-scroll-direction', listener);
    render(
      <FloatingPanelProvider>
        <Owned id="full" fullScreen>
          <div data-testid="scroller" style={{ overflowY: 'auto' }} />
        </Owned>
      </FloatingPanelProvider>,
    );
    const scroller = screen.getByTestId('scroller');
    const scrollTo = (top: number) => {
      scroller.scrollTop = top;
      fireEvent.scroll(scroller);
    };
    scrollTo(5);
    scrollTo(40);
    scrollTo(80);
    scrollTo(75);
    scrollTo(60);
    window.removeEventListener('ts-floatingpanel-scroll-direction', listener);
    expect(seen).toEqual([
      { panelId: 'full', direction: 'down' },
      { panelId: 'full', direction: 'up' },
    ]);
  });

  it.each([
    // 768 px layer: at 0.7 the sheet is 538 px; dragging up 100 px grows it by 28.
    { name: 'below the top snap', initialSnap: '70', drag: -100, stretched: '566px', released: '768px' },
    // At the top snap the drag is past its limit (-24) and rubber-banded: -24 - 76 * 0.32.
    { name: 'at the top snap', initialSnap: '100', drag: -100, stretched: `${Math.round(768 + 48.32 * 0.28)}px`, released: '768px' },
  ])('dragging the handle up $name grows the sheet instead of lifting it', ({ initialSnap, drag, stretched, released }) => {
    render(
      <FloatingPanelProvider>
        <Owned id="stretch" initialSnap={initialSnap}>
          <p>content</p>
        </Owned>
      </FloatingPanelProvider>,
    );
    const handle = sheet('stretch').querySelector('.ts-sheet-handle')!;
    fireEvent.pointerDown(handle, { pointerId: 1, button: 0, clientY: 500 });
    fireEvent.pointerMove(handle, { pointerId: 1, clientY: 500 + drag });
    expect(sheet('stretch').style.transform).toBe('translate3d(0, 0px, 0)');
    expect(sheet('stretch').style.height).toBe(stretched);
    act(() => {
      fireEvent.pointerUp(handle, { pointerId: 1, clientY: 500 + drag });
    });
    expect(sheet('stretch').style.transform).toBe('');
    expect(sheet('stretch').style.height).toBe(released);
  });

  it('outside a provider the stack is a programming error', () => {
    const Probe = () => {
      useFloatingPanel();
      return null;
    };
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow('useFloatingPanel must be used within a FloatingPanelProvider');
  });
});
