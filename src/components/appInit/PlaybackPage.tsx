import { useEffect, useRef, useState } from 'react';
import { appInitPlaybackConfig } from '../../configs/app/appInitPlaybackConfig';
import { useAppInitStore } from '../../store/appInitStore';
import { useBootSplashStore } from '../../store/bootSplashStore';
import './playback.css';

export const PLAYBACK_LINE_INTERVAL_MS = 240;
export const PLAYBACK_LINE_SETTLE_MS = 500;
export const PLAYBACK_FADE_DELAY_MS = 1200;
export const PLAYBACK_FADE_MS = 800;
export const PLAYBACK_COMPLETE_AFTER_FADE_MS = 500;
const SCROLL_DELAY_MS = 50;

/** The one-time boot show after a new version, then on to sign-in. */
export function PlaybackPage() {
  const { bootLines, headerLines } = appInitPlaybackConfig;
  const dismissed = useBootSplashStore((s) => s.dismissed);
  const notifyMounted = useBootSplashStore((s) => s.notifyPlaybackOverlayMounted);
  const completePlayback = useAppInitStore((s) => s.completePlayback);
  const [revealed, setRevealed] = useState(0);
  const [settled, setSettled] = useState(0);
  const [fading, setFading] = useState(false);
  const listRef = useRef<HTMLOListElement>(null);
  const completed = useRef(false);

  const complete = () => {
    if (completed.current) return;
    completed.current = true;
    completePlayback();
  };

  useEffect(() => {
    notifyMounted();
  }, [notifyMounted]);

  useEffect(() => {
    if (!dismissed) return;
    const timers: ReturnType<typeof setTimeout>[] = [];
    const at = (ms: number, fn: () => void) => timers.push(setTimeout(fn, ms));
    bootLines.forEach((_, i) => {
      const shownAt = i * PLAYBACK_LINE_INTERVAL_MS;
      at(shownAt, () => setRevealed(i + 1));
      at(shownAt + SCROLL_DELAY_MS, () => {
        const list = listRef.current;
        if (list) list.scrollTop = list.scrollHeight;
      });
      at(shownAt + PLAYBACK_LINE_SETTLE_MS, () => setSettled((n) => Math.max(n, i + 1)));
    });
    const fadeAt = (bootLines.length - 1) * PLAYBACK_LINE_INTERVAL_MS + PLAYBACK_FADE_DELAY_MS;
    at(fadeAt, () => setFading(true));
    at(fadeAt + PLAYBACK_COMPLETE_AFTER_FADE_MS, complete);
    return () => timers.forEach(clearTimeout);
  }, [dismissed, bootLines]);

  const started = revealed > 0;
  return (
    <div
      className={`ts-playback${fading ? ' ts-playback--fading' : ''}`}
      data-testid="boot-playback"
      onTransitionEnd={(e) => {
        if (fading && e.target === e.currentTarget) complete();
      }}
    >
      <div className="ts-playback__glow ts-playback__glow--a" />
      <div className="ts-playback__glow ts-playback__glow--b" />
      <div className="ts-playback__glow ts-playback__glow--c" />
      <div className="ts-playback__content">
        <img className={`ts-playback__logo${started ? ' is-shown' : ''}`} src="/logo.png" alt="" width={200} height={200} />
        <div className={`ts-playback__header${started ? ' is-shown' : ''}`}>
          {headerLines.map((text) => (
            <div key={text}>{text}</div>
          ))}
        </div>
        <ol ref={listRef} className="ts-playback__lines">
          {bootLines.slice(0, revealed).map((line, i) => {
            const done = i < settled;
            return (
              <li key={line.left} className="ts-playback__line">
                <span className="ts-playback__left">{line.left}</span>
                <span className="ts-playback__right" style={{ color: done ? line.endColor : line.startColor }}>
                  {line.right}
                </span>
                {!done && i === revealed - 1 ? <span className="ts-playback__cursor" aria-hidden="true" /> : null}
              </li>
            );
          })}
        </ol>
      </div>
    </div>
  );
}
