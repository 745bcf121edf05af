import type { FeatureCollection } from 'geojson';
import type { MapMouseEvent, Marker } from 'maplibre-gl';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useMapLayerHost } from '../../hooks/map/useMapLayerHost';
import { getSingleClient } from '../../services/api/services/ownship';
import { subscribeAppEvent } from '../../services/events/appCustomEvents';
import { fetchOnlineData, applyOnlineData } from '../../services/ownship/onlineDataSync';
import { trackSegments, type TrackReply } from '../../services/ownship/trackSegments';
import {
  TRACK_SOURCE_ID,
  TRAFFIC_CLICK_LAYERS,
  TRAFFIC_SOURCE_ID,
  trackLayers,
  trafficFeatures,
  trafficLayers,
} from '../../services/ownship/trafficFeatures';
import { useAppInitStore } from '../../store/appInitStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { useUserStore } from '../../store/userStore';
import { resolveOwnshipPilot } from '../../utils/ownship/resolveOwnshipPilot';
import { TrafficCard, type CardTarget } from '../ownship/TrafficCard';

const TRACK_REFRESH_MS = 15_000;

/** Polls the online network while traffic is on and draws every pilot, the own aircraft and the open card's track. */
export function OwnshipMapHost() {
  const map = useEnrouteMapStore((s) => s.map);
  const mapStyleLoaded = useEnrouteMapStore((s) => s.mapStyleLoaded);
  const trafficEnabled = useEnrouteMapStore((s) => s.trafficEnabled);
  const interval = useEnrouteMapStore((s) => s.trafficRefreshInterval);
  const pilots = useEnrouteMapStore((s) => s.pilots);
  const ownshipCallsign = useEnrouteMapStore((s) => s.ownshipCallsign);
  const theme = useEnrouteMapStore((s) => s.trafficIconTheme);
  const showLabels = useEnrouteMapStore((s) => s.showTrafficLabel);
  const showHalo = useEnrouteMapStore((s) => s.ownshipHaloEnabled);
  const userId = useUserStore((s) => s.userId);
  const signedIn = useAppInitStore((s) => s.renderMode === 'app');
  const active = trafficEnabled && signedIn && mapStyleLoaded && !!map;

  const [card, setCard] = useState<CardTarget | null>(null);
  const [track, setTrack] = useState<FeatureCollection | null>(null);
  const pulseRef = useRef<Marker | null>(null);

  // Polling.
  useEffect(() => {
    if (!active) return;
    const controller = new AbortController();
    const poll = () =>
      fetchOnlineData(controller.signal)
        .then((reply) => {
          if (!controller.signal.aborted) applyOnlineData(reply);
        })
        .catch(() => undefined);
    poll();
    const timer = window.setInterval(poll, interval);
    return () => {
      controller.abort();
      window.clearInterval(timer);
    };
  }, [active, interval]);

  // Turning traffic off removes the card and the track.
  useEffect(() => {
    if (active) return;
    setCard(null);
    setTrack(null);
    useEnrouteMapStore.getState().setOwnshipCallsign(null);
  }, [active]);

  const ownship = useMemo(() => resolveOwnshipPilot(pilots, userId, ownshipCallsign), [pilots, userId, ownshipCallsign]);
  const data = useMemo(() => (active ? trafficFeatures(pilots, ownship) : null), [active, pilots, ownship]);
  const layers = useMemo(() => trafficLayers(theme, showLabels, showHalo), [theme, showLabels, showHalo]);

  useMapLayerHost({ map, mapStyleLoaded, sourceId: TRAFFIC_SOURCE_ID, stackSlot: 'traffic', data, layers });
  useMapLayerHost({ map, mapStyleLoaded, sourceId: TRACK_SOURCE_ID, stackSlot: 'search-results', data: active && card ? track : null, layers: trackLayers });

  // The card's pilot: gone from the list closes it.
  useEffect(() => {
    if (!card) return;
    if (!pilots.some((p) => String(p.callsign ?? '').trim() === card.callsign)) {
      setCard(null);
      setTrack(null);
      useEnrouteMapStore.getState().setOwnshipCallsign(null);
    }
  }, [pilots, card]);

  // The card's track: at once and every 15 s; a reply for another callsign is ignored.
  const cardCallsign = card?.callsign ?? null;
  useEffect(() => {
    if (!cardCallsign || !active) return;
    const controller = new AbortController();
    const load = () =>
      getSingleClient(cardCallsign, controller.signal)
        .then((reply) => {
          if (controller.signal.aborted || String((reply as TrackReply).callsign ?? cardCallsign) !== cardCallsign) return;
          setTrack(trackSegments(reply as TrackReply));
        })
        .catch(() => undefined);
    load();
    const timer = window.setInterval(load, TRACK_REFRESH_MS);
    return () => {
      controller.abort();
      window.clearInterval(timer);
    };
  }, [cardCallsign, active]);

  // Clicks: a symbol opens its card, empty map closes it.
  useEffect(() => {
    if (!map || !active) return;
    const onClick = (event: MapMouseEvent) => {
      const target = event.originalEvent?.target as HTMLElement | null;
      if (target?.closest?.('.ts-traffic-card')) return;
      let hits: { properties?: Record<string, unknown> | null }[] = [];
      try {
        const present = TRAFFIC_CLICK_LAYERS.filter((id) => map.getLayer(id));
        hits = present.length ? map.queryRenderedFeatures(event.point, { layers: [...present] }) : [];
      } catch {
        hits = [];
      }
      const callsign = hits.length ? String(hits[0].properties?.callsign ?? '') : '';
      if (!callsign) {
        setCard(null);
        setTrack(null);
        useEnrouteMapStore.getState().setOwnshipCallsign(null);
        return;
      }
      openCard(callsign, { x: event.point.x, y: event.point.y });
    };
    const pointer = () => (map.getCanvas().style.cursor = 'pointer');
    const plain = () => (map.getCanvas().style.cursor = '');
    map.on('click', onClick);
    for (const id of TRAFFIC_CLICK_LAYERS) {
      map.on('mouseenter', id, pointer);
      map.on('mouseleave', id, plain);
    }
    return () => {
      map.off('click', onClick);
      for (const id of TRAFFIC_CLICK_LAYERS) {
        map.off('mouseenter', id, pointer);
        map.off('mouseleave', id, plain);
      }
    };
  }, [map, active]);

  // Search opens a pilot's card by callsign.
  useEffect(
    () =>
      subscribeAppEvent('ts-open-pilot-popup', (detail) => {
        const callsign = typeof detail === 'object' && detail !== null ? String((detail as { callsign?: unknown }).callsign ?? '') : '';
        if (callsign) openCard(callsign, null);
      }),
    [],
  );

  function openCard(callsign: string, point: { x: number; y: number } | null) {
    const state = useEnrouteMapStore.getState();
    const own = resolveOwnshipPilot(state.pilots, useUserStore.getState().userId, state.ownshipCallsign);
    if (own && String(own.callsign ?? '').trim() === callsign) state.setOwnshipCallsign(callsign);
    setTrack(null);
    setCard({ callsign, openedAt: point, key: Date.now() });
  }

  // The pulsing marker at the own aircraft.
  useEffect(() => {
    const lat = Number(ownship?.latitude), lon = Number(ownship?.longitude);
    const show = active && showHalo && ownship && Number.isFinite(lat) && Number.isFinite(lon);
    if (!show || !map) {
      pulseRef.current?.remove();
      pulseRef.current = null;
      return;
    }
    if (pulseRef.current) {
      pulseRef.current.setLngLat([lon, lat]);
      return;
    }
    let live = true;
    import('maplibre-gl')
      .then(({ Marker }) => {
        if (!live || pulseRef.current) return;
        const element = document.createElement('div');
        element.className = 'ts-ownship-pulse';
        pulseRef.current = new Marker({ element }).setLngLat([lon, lat]).addTo(map);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [active, showHalo, ownship, map]);
  useEffect(
    () => () => {
      pulseRef.current?.remove();
    },
    [],
  );

  const cardPilot = card ? pilots.find((p) => String(p.callsign ?? '').trim() === card.callsign) ?? null : null;
  if (!map || !active || !card || !cardPilot) return null;
  return (
    <TrafficCard
      key={card.key}
      map={map}
      target={card}
      pilot={cardPilot}
      onClose={() => {
        setCard(null);
        setTrack(null);
        useEnrouteMapStore.getState().setOwnshipCallsign(null);
      }}
    />
  );
}
