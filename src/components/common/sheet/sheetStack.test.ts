import { describe, expect, it, vi } from 'vitest';
import { createFloatingPanelStack } from './FloatingPanelProvider';

function stackWithOwners(ids: string[]) {
  const { api, store } = createFloatingPanelStack();
  const owners = Object.fromEntries(ids.map((id) => [id, vi.fn()]));
  for (const id of ids) api.registerOnForceClose(id, owners[id]);
  const order = () => store.getState().stack.map((entry) => `${entry.id}<${entry.parentId ?? '-'}`);
  return { api, owners, order };
}

describe('sheet stack', () => {
  it('a sibling over a child stack of three closes all three, telling each owner after the update', async () => {
    const { api, owners, order } = stackWithOwners(['a', 'b', 'c', 'd']);
    api.openPanel('a');
    api.openPanel('b', 'child');
    api.openPanel('c', 'child');
    expect(order()).toEqual(['a<-', 'b<a', 'c<b']);

    api.openPanel('d');
    expect(order()).toEqual(['d<-']);
    expect(owners.a).not.toHaveBeenCalled();
    await Promise.resolve();
    for (const id of ['a', 'b', 'c']) expect(owners[id]).toHaveBeenCalledExactlyOnceWith(false);
    expect(owners.d).not.toHaveBeenCalled();
  });

  it('closing a middle sheet closes it and everything above it', async () => {
    const { api, owners, order } = stackWithOwners(['a', 'b', 'c']);
    api.openPanel('a');
    api.openPanel('b', 'child');
    api.openPanel('c', 'child');
    api.closePanel('b');
    expect(order()).toEqual(['a<-']);
    await Promise.resolve();
    expect(owners.a).not.toHaveBeenCalled();
    expect(owners.b).toHaveBeenCalledWith(false);
    expect(owners.c).toHaveBeenCalledWith(false);
  });

  it('answers depth and top queries and ignores a second open', () => {
    const { api, order } = stackWithOwners([]);
    api.openPanel('a');
    api.openPanel('b', 'child', 'a');
    api.openPanel('a', 'sibling');
    expect(order()).toEqual(['a<-', 'b<a']);
    expect([api.getDepth('a'), api.getDepth('b'), api.getDepth('x')]).toEqual([0, 1, -1]);
    expect([api.isTopMost('b'), api.isTopMost('a'), api.getTopPanelId()]).toEqual([true, false, 'b']);
  });

  it('a child with nothing below becomes the only sheet', () => {
    const { api, order } = stackWithOwners([]);
    api.openPanel('lonely', 'child');
    expect(order()).toEqual(['lonely<-']);
  });

  it('closeTop and closeAll tell exactly the sheets they remove', async () => {
    const { api, owners, order } = stackWithOwners(['a', 'b']);
    api.openPanel('a');
    api.openPanel('b', 'child');
    api.closeTop();
    expect(order()).toEqual(['a<-']);
    await Promise.resolve();
    expect(owners.b).toHaveBeenCalledTimes(1);
    expect(owners.a).not.toHaveBeenCalled();
    api.closeAll();
    await Promise.resolve();
    expect(owners.a).toHaveBeenCalledTimes(1);
    expect(order()).toEqual([]);
  });

  it('an unregistered owner is no longer told', async () => {
    const { api } = createFloatingPanelStack();
    const owner = vi.fn();
    const unregister = api.registerOnForceClose('a', owner);
    api.openPanel('a');
    unregister();
    api.closeAll();
    await Promise.resolve();
    expect(owner).not.toHaveBeenCalled();
  });
});
