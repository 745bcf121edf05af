import { useCallback, useEffect, useRef, useState } from 'react';
import { DEFAULT_SNAPSHOT, type AnnotationSnapshot, type SketchStroke } from '../../components/chartViewer/sketchLayerUtils';
import { useChartAnnotationsStore } from '../../store/chartAnnotationsStore';

export interface ChartAnnotations {
  snapshot: AnnotationSnapshot;
  /** False until the stored marks have been read. */
  loaded: boolean;
  setBrush: (fields: Partial<Omit<AnnotationSnapshot, 'actions'>>) => void;
  addStroke: (stroke: SketchStroke) => void;
  undo: () => void;
  clear: () => void;
  /** The stroke being drawn, saved with the others should the viewer close mid-stroke. */
  liveStroke: React.MutableRefObject<SketchStroke | null>;
}

/** A chart's marks: restored when it opens, saved on every change and when the viewer goes. */
export function useChartAnnotations(chartId: string): ChartAnnotations {
  const [snapshot, setSnapshot] = useState<AnnotationSnapshot>(DEFAULT_SNAPSHOT);
  const [loaded, setLoaded] = useState(false);
  const latest = useRef(snapshot);
  latest.current = snapshot;
  const dirty = useRef(false);
  const liveStroke = useRef<SketchStroke | null>(null);

  useEffect(() => {
    let live = true;
    setLoaded(false);
    setSnapshot(DEFAULT_SNAPSHOT);
    void useChartAnnotationsStore
      .getState()
      .loadSnapshot(chartId)
      .then((stored) => {
        if (!live) return;
        if (stored && !dirty.current) setSnapshot(stored);
        setLoaded(true);
      });
    return () => {
      live = false;
      const stroke = liveStroke.current;
      if (stroke && stroke.points.length > 0) {
        useChartAnnotationsStore.getState().saveSnapshot(chartId, { ...latest.current, actions: [...latest.current.actions, stroke] });
      }
      liveStroke.current = null;
      dirty.current = false;
    };
  }, [chartId]);

  const change = useCallback(
    (next: (s: AnnotationSnapshot) => AnnotationSnapshot) => {
      dirty.current = true;
      const value = next(latest.current);
      latest.current = value;
      setSnapshot(value);
      useChartAnnotationsStore.getState().saveSnapshot(chartId, value);
    },
    [chartId],
  );

  return {
    snapshot,
    loaded,
    liveStroke,
    setBrush: (fields) => change((s) => ({ ...s, ...fields })),
    addStroke: (stroke) => change((s) => ({ ...s, actions: [...s.actions, stroke] })),
    undo: () => {
      if (latest.current.actions.length > 0) change((s) => ({ ...s, actions: s.actions.slice(0, -1) }));
    },
    clear: () => {
      dirty.current = true;
      const value = { ...latest.current, actions: [] };
      latest.current = value;
      setSnapshot(value);
      useChartAnnotationsStore.getState().clearSnapshot(chartId);
    },
  };
}
