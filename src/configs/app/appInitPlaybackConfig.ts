import { appVersionConfig } from './appVersionConfig';

export interface PlaybackBootLine {
  left: string;
  right: string;
  startColor: string;
  endColor: string;
}

const DEFAULT_START = '#eab308';
const END = '#22c55e';
const OK = '[  OK  ]';

const line = (left: string, right: string, startColor = DEFAULT_START): PlaybackBootLine => ({ left, right, startColor, endColor: END });

export const appInitPlaybackConfig = {
  storageKey: 'app:init:playback',
  headerLines: [
    `Zephyrine Vireo OS v${appVersionConfig.version}`,
    appVersionConfig.copyright,
    `BIOS Update Date: ${appVersionConfig.releaseDate}`,
    'Verifying DMI Pool Data ........... Update OK',
  ],
  bootLines: [
    line('Mounting root filesystem', OK),
    line('Started Kernel Module Loader', OK),
    line('Initializing Core Services', 'RUNNING', '#eab308'),
    line('Starting Map Engine v3.21', OK),
    line('Loading Airport Database', OK),
    line('Loading Navigation Charts', 'RUNNING', '#eab308'),
    line('Initializing Weather Services', OK),
    line('Establishing Data Links', OK),
    line('Synchronizing Flight Data', 'RUNNING', '#eab308'),
    line('Loading Aircraft Performance Profiles', OK),
    line('Initializing User Session', OK),
    line('Configuring Display Parameters', 'RUNNING', '#eab308'),
    line('Loading Liquid Glass Engine', OK),
    line('Starting AI Assist Module', OK),
    line('Finalizing System Initialization', 'RUNNING', '#eab308'),
    line('Tarsel OS Ready for Launch', 'READY', '#eab308'),
  ] as readonly PlaybackBootLine[],
} as const;
